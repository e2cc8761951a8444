// berctl calc --month MM [--employee SZEMSZAM] [--input FILE.csv]: the
// month's ordinary payroll record of every employee on the entry list (or
// of one), calculated and accepted the way the entry screen does it: the
// record opened or proposed, the inputs put into its buffer, the entry
// screen's chain of steps run field by field, and the accept. Run like the
// program: BER_DRIVE set, the company's year directory as working
// directory, --where as the program's first argument.
//
// The input is a time-clock export: UTF-8 CSV, a header of monthly-record
// field names (SZEMSZAM first or anywhere), one row per employee. A
// supplement's or deduction's amount (POTLEKn, LEVONn) is taken as the
// slot's monthly amount or rate, as the screen takes it. Only what the
// entry page lets a clerk type is an input: a column the calculation sets
// itself (BREND ...) is refused, and the month and record kind are the
// command's (a HONAP or AH column must agree with them). The whole file is
// checked before anything is calculated, strictly (tools/batch_input.h): an
// unknown or repeated column or a bad value names the file, the line and
// the column, and nothing is written.
//
// Output: SZEMSZAM,BREND,ELOLEG,TBJAR,SZHADO,KIFIZ per employee; the
// messages of the steps on standard error with the employee's number. An
// employee whose calculation stopped or whose record could not be written
// is reported and left out, and the exit status is 1; so is a record of a
// closed month, which the batch never changes.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/settings.h"
#include "app/startup.h"
#include "codes/loaders.h"
#include "codes/tables.h"
#include "employee/lookup.h"
#include "payroll/entry_screen.h"
#include "payroll/monthly_entry.h"
#include "payroll/tax.h"
#include "store/buffer.h"
#include "store/session.h"
#include "tools/batch_company.h"
#include "tools/batch_input.h"
#include "tools/command.h"
#include "xbase/codepage.h"
#include "xbase/date.h"
#include "xbase/memvar.h"
#include "xbase/number.h"
#include "xbase/strings.h"

namespace {

struct Args {
  std::string month;
  std::string employee;
  std::string input;
  std::string where = "00101";
  std::string year;
};

struct Stopped {};

std::string current;  // the employee whose messages are being shown


// ---- the input ---------------------------------------------------------------------

// The buffer name a column's value goes to: the record's field, except the
// amounts of the supplement and deduction slots, which the screen takes
// into its working values.
std::string target_of(const std::string& column) {
  for (const char* slot : {"POTLEK", "LEVON"}) {
    const std::string s(slot);
    if (column.size() == s.size() + 1 && column.rfind(s, 0) == 0 && column.back() >= '1' && column.back() <= '8')
      return (s == "POTLEK" ? "XPOTMERT" : "LEVHAVI") + column.substr(s.size());
  }
  return "X" + column;
}

// The values of one row, ready for the buffer.
using Inputs = std::map<std::string, xbase::Value>;

// Why a column of the monthly record cannot be an input, "" when it can:
// the run's month and the record kind are the command's, and a field that
// is not typed on the entry page is computed (or proposed and overwritten)
// by the calculation, so a value given for it would be dropped unseen.
std::string not_an_input(const std::string& column, const std::set<std::string>& typed) {
  if (column == "SZEMSZAM") return {};
  if (column == "HONAP" || column == "AH") return {};  // checked row by row against the run
  if (typed.count(target_of(column))) return {};
  return "the calculation sets this field itself; it cannot be an input";
}

// The whole file checked: rows by personal number. False with the message
// (line and column; the caller names the file).
bool read_inputs(const std::string& file, const std::string& month, std::map<std::string, Inputs>* out,
                 std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    *error = "cannot read the file";
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  std::vector<tools::CsvLine> lines;
  if (!tools::read_csv(ss.str(), &lines, error)) return false;
  if (lines.empty()) {
    *error = "line 1: no header";
    return false;
  }
  dbf::Table* r = store::areas().find_alias("rendsz");
  std::set<std::string> typed;
  for (const payroll::EntryField& f : payroll::entry_page_fields())
    if (!f.hidden) typed.insert(f.name);
  const std::vector<std::string>& header = lines[0].cells;
  std::vector<const dbf::Field*> fields;
  std::map<std::string, std::size_t> columns;
  int who = -1;
  for (std::size_t c = 0; c < header.size(); ++c) {
    const std::string name = xbase::upper(xbase::alltrim(header[c]));
    const std::string at = "line 1, column " + std::to_string(c + 1) + " (" + tools::echo(header[c]) + "): ";
    const int i = r->field_index(name);
    if (i < 0 || r->fields()[static_cast<std::size_t>(i)].type == 'M') {
      *error = at + "not a field of the monthly record";
      return false;
    }
    if (auto [it, fresh] = columns.emplace(name, c); !fresh) {
      *error = at + "the column appears twice (also column " + std::to_string(it->second + 1) + ")";
      return false;
    }
    if (const std::string why = not_an_input(name, typed); !why.empty()) {
      *error = at + why;
      return false;
    }
    if (name == "SZEMSZAM") who = static_cast<int>(c);
    fields.push_back(&r->fields()[static_cast<std::size_t>(i)]);
  }
  if (who < 0) {
    *error = "line 1: no SZEMSZAM column";
    return false;
  }
  for (std::size_t l = 1; l < lines.size(); ++l) {
    const tools::CsvLine& line = lines[l];
    if (line.cells.size() != header.size()) {
      *error = "line " + std::to_string(line.number) + ": " + std::to_string(line.cells.size()) + " cells, the header has " +
               std::to_string(header.size());
      return false;
    }
    const std::string& cell = line.cells[static_cast<std::size_t>(who)];
    const std::string szemszam(xbase::alltrim(cell));
    std::string why;
    xbase::Value number;
    if (szemszam.empty() || !tools::strict_value(*fields[static_cast<std::size_t>(who)], cell, false, &number, &why) ||
        out->count(szemszam)) {
      *error = "line " + std::to_string(line.number) + ", column SZEMSZAM: " +
               (szemszam.empty()           ? std::string("empty")
                : !why.empty()             ? why
                                           : "a second row for " + szemszam);
      return false;
    }
    Inputs& row = (*out)[szemszam];
    for (std::size_t c = 0; c < header.size(); ++c) {
      if (static_cast<int>(c) == who) continue;
      const dbf::Field& f = *fields[c];
      const std::string at = "line " + std::to_string(line.number) + ", column " + f.name + ": ";
      xbase::Value v;
      // No input of the page counts below zero: days, hours, amounts and
      // rates; an amount taken back is a deduction slot.
      if (!tools::strict_value(f, line.cells[c], false, &v, &why)) {
        *error = at + why;
        return false;
      }
      // The month and the kind are the run's: a row of another month or
      // kind is the wrong file, not a reason to write another record.
      if (f.name == "HONAP" || f.name == "AH") {
        const std::string want = f.name == "HONAP" ? month : std::string(" ");
        if (v.str != xbase::padr(want, f.len)) {
          *error = at + "'" + tools::echo(line.cells[c]) + "' is not the month calculated (" +
                   (f.name == "HONAP" ? "--month " + month : std::string("the ordinary record, blank")) + ")";
          return false;
        }
        continue;
      }
      // The working amounts of the slots are numbers of the screen's width.
      const std::string target = target_of(f.name);
      if (target != "X" + f.name) v = xbase::Value::number(v.num, 2, 10);
      row[target] = v;
    }
  }
  return true;
}

// ---- the calculation -------------------------------------------------------------------

std::string amount(std::string_view field) {
  return std::string(xbase::alltrim(xbase::str(payroll::buf_num(field), 15, 0)));
}

// One employee (dolgozo on the record): true when the record was written.
bool calculate(const Inputs* inputs) {
  payroll::OpenedRecord rec;
  if (!payroll::open_monthly_record(" ", &rec)) {
    std::cerr << current << ": the record could not be opened\n";
    return false;
  }
  if (rec.closed) {
    // The screen asks before a closed month is changed (its returns and
    // postings are made); a batch does not change it at all.
    std::cerr << current << ": not calculated, the month is closed\n";
    return false;
  }
  if (inputs)
    for (const auto& [name, v] : *inputs) {
      xbase::Memvars::global().set(name, v);
      if (name.rfind("XPOTMERT", 0) == 0) xbase::Memvars::global().set(name.substr(1), v);
    }
  std::string failed;
  if (!payroll::run_entry_steps(&failed)) {
    std::cerr << current << ": not calculated, " << failed << " refused\n";
    payroll::discard_monthly_edit(rec);
    return false;
  }
  switch (payroll::accept_monthly_record(&rec)) {
    case payroll::AcceptResult::kWritten:
      return true;
    case payroll::AcceptResult::kIncomplete:
      std::cerr << current << ": not written, the calculation did not finish\n";
      break;
    case payroll::AcceptResult::kLocked:
      std::cerr << current << ": not written, the record or the employee is locked by another workstation\n";
      break;
    case payroll::AcceptResult::kAppeared:
      std::cerr << current << ": not written, another workstation made this record meanwhile\n";
      break;
    case payroll::AcceptResult::kFailed:
      std::cerr << current << ": not written\n";
      break;
    case payroll::AcceptResult::kMarkFailed:
      // The record is written with the side rows of this edit: nothing to
      // put back.
      std::cerr << current << ": the record is written, but the employee's calculated mark could not be stored\n";
      return false;
  }
  payroll::discard_monthly_edit(rec);
  return false;
}

int run(const Args& a) {
  if (!tools::valid_month(a.month)) {
    std::cerr << "berctl calc: --month must be 01 to 12\n";
    return 1;
  }
  if (!tools::open_batch_company("berctl calc", a.where, a.year,
                                 [] { return current.empty() ? std::string() : current + ": "; }))
    return 1;
  tools::set_payroll_month(a.month);
  std::string error;
  store::set_quit_handler([] { throw Stopped{}; });

  std::map<std::string, Inputs> inputs;
  if (!a.input.empty() && !read_inputs(a.input, a.month, &inputs, &error)) {
    std::cerr << "berctl calc: " << a.input << ": " << error << "\n";
    return 1;
  }
  dbf::Table& d = *store::areas().find_alias("dolgozo");
  // The employees in the order they were entered, as a list of records, so
  // that writing the calculated mark cannot move the walk.
  std::vector<std::uint32_t> chosen;
  std::set<std::string> seen;
  const int order = d.order();
  dbf::Status s = d.set_order(0);
  if (s == dbf::Status::kOk) s = d.go_top();
  for (; s == dbf::Status::kOk && !d.eof(); s = d.skip(1)) {
    if (d.deleted()) continue;
    const std::string who(xbase::alltrim(payroll::emp_text("SZEMSZAM")));
    if (!a.employee.empty() ? who == a.employee : payroll::entry_candidate("") && !employee::has_left()) {
      chosen.push_back(d.recno());
      seen.insert(who);
    }
  }
  if (s == dbf::Status::kOk) s = d.set_order(order);
  if (s != dbf::Status::kOk) {
    std::cerr << "berctl calc: " << d.last_error() << "\n";
    return 1;
  }
  if (!a.employee.empty() && chosen.empty()) {
    std::cerr << "berctl calc: no employee " << a.employee << "\n";
    return 1;
  }
  for (const auto& [who, row] : inputs)
    if (!seen.count(who) && (a.employee.empty() || who == a.employee)) {
      std::cerr << "berctl calc: " << a.input << ": " << who << " is not an employee calculated here\n";
      return 1;
    }

  int status = 0;
  std::cout << "SZEMSZAM,BREND,ELOLEG,TBJAR,SZHADO,KIFIZ\n";
  for (std::uint32_t n : chosen) {
    if (d.go_to(n) != dbf::Status::kOk) {
      // The employee table cannot be read further: the run stops here.
      std::cerr << "berctl calc: " << d.last_error() << "\n";
      status = 1;
      break;
    }
    current = std::string(xbase::alltrim(payroll::emp_text("SZEMSZAM")));
    const auto it = inputs.find(current);
    bool ok = false;
    try {
      ok = calculate(it == inputs.end() ? nullptr : &it->second);
    } catch (const Stopped&) {
      std::cerr << current << ": the calculation stopped\n";
    }
    if (!ok) {
      status = 1;
      continue;
    }
    std::cout << current << "," << amount("BREND") << "," << amount("ELOLEG") << "," << amount("TBJAR") << ","
              << amount("SZHADO") << "," << amount("KIFIZ") << "\n";
  }
  current.clear();
  store::set_quit_handler(nullptr);
  return status;
}

tools::Registrar reg([](CLI::App& app) {
  static Args a;
  auto* cmd = app.add_subcommand("calc", "Calculate and accept a month's payroll records (run in the year directory)");
  cmd->add_option("--month", a.month, "the payroll month, 01 to 12")->required();
  cmd->add_option("--employee", a.employee, "only this personal number");
  cmd->add_option("--input", a.input, "days, hours and pay items per employee (UTF-8 CSV of monthly-record fields)");
  cmd->add_option("--where", a.where, "company record and user code, as the program's first argument")
      ->capture_default_str();
  cmd->add_option("--year", a.year, "the year directory of a network company (the program's ATEV)");
  cmd->callback([] { tools::exit_status = run(a); });
});

}  // namespace
