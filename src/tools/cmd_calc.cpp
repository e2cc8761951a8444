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
// slot's monthly amount or rate, as the screen takes it. The whole file is
// checked before anything is calculated: an unknown column or a value that
// does not fit its field names the line and the column, and nothing is
// written.
//
// Output: SZEMSZAM,BREND,ELOLEG,TBJAR,SZHADO,KIFIZ per employee; the
// messages of the steps on standard error with the employee's number. An
// employee whose calculation stopped or whose record could not be written
// is reported and left out, and the exit status is 1; so is a record of a
// closed month, which the batch never changes.
#include <cerrno>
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
#include "payroll/monthly_entry.h"
#include "payroll/tax.h"
#include "store/buffer.h"
#include "store/session.h"
#include "tools/batch_company.h"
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

// One CSV record (RFC 4180: quoted cells may hold commas, quotes doubled and
// line breaks) with the line it begins on.
struct Line {
  int number = 0;
  std::vector<std::string> cells;
};

bool read_csv(const std::string& text, std::vector<Line>* out, std::string* error) {
  std::size_t i = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  int line = 1;
  while (i < text.size()) {
    Line rec{line, {}};
    std::string cell;
    for (;;) {
      if (i < text.size() && text[i] == '"') {
        const int opened = line;
        for (++i;; ++i) {
          if (i >= text.size()) {
            *error = "line " + std::to_string(opened) + ": a quote is not closed";
            return false;
          }
          if (text[i] == '"' && i + 1 < text.size() && text[i + 1] == '"') {
            cell += text[++i];
          } else if (text[i] == '"') {
            ++i;
            break;
          } else {
            if (text[i] == '\n') ++line;
            cell += text[i];
          }
        }
      }
      while (i < text.size() && text[i] != ',' && text[i] != '\n' && text[i] != '\r') cell += text[i++];
      rec.cells.push_back(std::move(cell));
      cell.clear();
      if (i < text.size() && text[i] == ',') {
        ++i;
        continue;
      }
      if (i < text.size() && text[i] == '\r') ++i;
      if (i < text.size() && text[i] == '\n') ++i;
      ++line;
      break;
    }
    if (!(rec.cells.size() == 1 && rec.cells[0].empty())) out->push_back(std::move(rec));
  }
  return true;
}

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

bool parse_value(const dbf::Field& f, const std::string& utf8, xbase::Value* v, std::string* why) {
  const std::string text(xbase::alltrim(utf8));
  switch (f.type) {
    case 'N': {
      double n = 0;
      if (!text.empty()) {
        char* end = nullptr;
        errno = 0;
        n = std::strtod(text.c_str(), &end);
        if (errno != 0 || end != text.c_str() + text.size() || text.find_first_of("xXpPnN") != std::string::npos) {
          *why = "not a number: " + utf8;
          return false;
        }
      }
      if (n > store::field_max(f.len, f.dec) || n < store::field_min(f.len, f.dec)) {
        *why = "does not fit the field (" + std::to_string(f.len) + "," + std::to_string(f.dec) + "): " + utf8;
        return false;
      }
      *v = xbase::Value::number(xbase::round_half_away(n, f.dec), f.dec, f.len);
      return true;
    }
    case 'C': {
      bool lossless = true;
      const std::string s = xbase::utf8_to_cp852(utf8, &lossless);
      if (!lossless || static_cast<int>(s.size()) > f.len) {
        *why = "does not fit the text field of " + std::to_string(f.len) + ": " + utf8;
        return false;
      }
      // A code is given as typed; leading blanks of codes like " 8" matter.
      *v = xbase::Value::text(xbase::padr(s, f.len));
      return true;
    }
    case 'D': {
      const std::int32_t d = text.empty() ? 0 : xbase::ctod(text);
      if (!text.empty() && d == 0) {
        *why = "not a date (yyyy.mm.dd): " + utf8;
        return false;
      }
      *v = xbase::Value::day(d);
      return true;
    }
    case 'L':
      if (text == "T" || text == "F" || text.empty()) {
        *v = xbase::Value::logical(text == "T");
        return true;
      }
      *why = "not T or F: " + utf8;
      return false;
    default:
      *why = "a memo cannot be given";
      return false;
  }
}

// The whole file checked: rows by personal number. False with the message.
bool read_inputs(const std::string& file, std::map<std::string, Inputs>* out, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    *error = "cannot read " + file;
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  std::vector<Line> lines;
  if (!read_csv(ss.str(), &lines, error)) return false;
  if (lines.empty()) {
    *error = "line 1: no header";
    return false;
  }
  dbf::Table* r = store::areas().find_alias("rendsz");
  const std::vector<std::string>& header = lines[0].cells;
  std::vector<const dbf::Field*> fields;
  int who = -1;
  for (std::size_t c = 0; c < header.size(); ++c) {
    const std::string name = xbase::upper(xbase::alltrim(header[c]));
    const int i = r->field_index(name);
    if (i < 0 || r->fields()[static_cast<std::size_t>(i)].type == 'M') {
      *error = "line 1, column " + std::to_string(c + 1) + " (" + header[c] + "): not a field of the monthly record";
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
    const Line& line = lines[l];
    if (line.cells.size() != header.size()) {
      *error = "line " + std::to_string(line.number) + ": " + std::to_string(line.cells.size()) + " cells, the header has " +
               std::to_string(header.size());
      return false;
    }
    const std::string szemszam(xbase::alltrim(line.cells[static_cast<std::size_t>(who)]));
    if (szemszam.empty() || out->count(szemszam)) {
      *error = "line " + std::to_string(line.number) + ", column SZEMSZAM: " +
               (szemszam.empty() ? std::string("empty") : "a second row for " + szemszam);
      return false;
    }
    Inputs& row = (*out)[szemszam];
    for (std::size_t c = 0; c < header.size(); ++c) {
      if (static_cast<int>(c) == who) continue;
      std::string why;
      xbase::Value v;
      if (!parse_value(*fields[c], line.cells[c], &v, &why)) {
        *error = "line " + std::to_string(line.number) + ", column " + fields[c]->name + ": " + why;
        return false;
      }
      // The working amounts of the slots are numbers of the screen's width.
      const std::string target = target_of(fields[c]->name);
      if (target != "X" + fields[c]->name) v = xbase::Value::number(v.num, 2, 10);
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
  if (!a.input.empty() && !read_inputs(a.input, &inputs, &error)) {
    std::cerr << "berctl calc: " << a.input << ": " << error << "\n";
    return 1;
  }
  dbf::Table& d = *store::areas().find_alias("dolgozo");
  // The employees in the order they were entered, as a list of records, so
  // that writing the calculated mark cannot move the walk.
  std::vector<std::uint32_t> chosen;
  std::set<std::string> seen;
  const int order = d.order();
  d.set_order(0);
  for (dbf::Status s = d.go_top(); s == dbf::Status::kOk && !d.eof(); s = d.skip(1)) {
    if (d.deleted()) continue;
    const std::string who(xbase::alltrim(payroll::emp_text("SZEMSZAM")));
    if (!a.employee.empty() ? who == a.employee : payroll::entry_candidate("") && !employee::has_left()) {
      chosen.push_back(d.recno());
      seen.insert(who);
    }
  }
  d.set_order(order);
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
    d.go_to(n);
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
