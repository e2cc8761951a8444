// berctl employees export FILE.csv / berctl employees import FILE.csv: the
// employee table as CSV in UTF-8 (RFC 4180, a header of field names in the
// table's order, dates yyyy.mm.dd, numbers with a decimal point), for a
// company moving in from another payroll program. Run like the program: the
// drive setting BER_DRIVE, the company's year directory as working
// directory, --where as the program's first argument.
//
// The import judges every row by the same rules as the entry screens
// (employee/rules.h). A warning the screen would let the clerk decide
// refuses the file unless --accept-warnings is given; an error names the
// line and the field. Nothing is written unless the whole file passes; then
// every row is written under one lock of the employee table.
#include <cmath>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/startup.h"
#include "employee/rules.h"
#include "store/access.h"
#include "store/buffer.h"
#include "store/messages.h"
#include "store/session.h"
#include "tools/batch_company.h"
#include "tools/command.h"
#include "tools/install/table_writer.h"
#include "xbase/codepage.h"
#include "xbase/date.h"
#include "xbase/memvar.h"
#include "xbase/number.h"
#include "xbase/strings.h"

namespace {

struct Args {
  std::string file;
  std::string where = "00101";
  std::string year;
  bool accept_warnings = false;
  bool update = false;
};

// ---- CSV (RFC 4180) -----------------------------------------------------------

std::string csv_cell(const std::string& utf8) {
  const bool quote = utf8.find_first_of(",\"\r\n") != std::string::npos ||
                     (!utf8.empty() && (utf8.front() == ' ' || utf8.back() == ' '));
  if (!quote) return utf8;
  std::string out = "\"";
  for (char c : utf8) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

struct CsvRecord {
  int line = 0;  // the line the record begins on
  std::vector<std::string> cells;
};

// Splits the whole text into records; a quoted cell may hold commas, quotes
// (doubled) and line breaks. False with the line of an unclosed quote.
bool parse_csv(const std::string& text, std::vector<CsvRecord>* out, int* bad_line) {
  std::size_t i = 0;
  int line = 1;
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) i = 3;  // a byte-order mark
  while (i < text.size()) {
    CsvRecord rec;
    rec.line = line;
    std::string cell;
    bool end = false;
    while (!end) {
      if (i < text.size() && text[i] == '"') {
        const int opened = line;
        ++i;
        for (;;) {
          if (i >= text.size()) {
            *bad_line = opened;
            return false;
          }
          if (text[i] == '"') {
            if (i + 1 < text.size() && text[i + 1] == '"') {
              cell += '"';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          if (text[i] == '\n') ++line;
          cell += text[i++];
        }
      }
      while (i < text.size() && text[i] != ',' && text[i] != '\n' && text[i] != '\r') cell += text[i++];
      rec.cells.push_back(std::move(cell));
      cell.clear();
      if (i >= text.size()) {
        end = true;
      } else if (text[i] == ',') {
        ++i;
      } else {
        if (text[i] == '\r') ++i;
        if (i < text.size() && text[i] == '\n') ++i;
        ++line;
        end = true;
      }
    }
    const bool blank = rec.cells.size() == 1 && rec.cells[0].empty();
    if (!blank) out->push_back(std::move(rec));
  }
  return true;
}

// ---- Values ---------------------------------------------------------------------

std::string to_utf8(std::string_view cp852) { return xbase::cp852_to_utf8_text(cp852); }

std::string cell_of(const dbf::Field& f, const xbase::Value& v) {
  switch (f.type) {
    case 'C':
      return to_utf8(xbase::rtrim(v.str));
    case 'M':
      return to_utf8(v.str);
    case 'D':
      return v.date == 0 ? "" : xbase::dtoc(v.date);
    case 'L':
      return v.log ? "T" : "F";
    case 'N':
      return std::string(xbase::alltrim(xbase::str(v.num, f.len, f.dec)));
    default:
      return "";
  }
}

void say(std::ostream& os, std::string_view cp852_or_ascii) { os << to_utf8(cp852_or_ascii); }

bool open_company(const Args& a) { return tools::open_batch_company("berctl employees", a.where, a.year); }

dbf::Table* employees() { return store::areas().find_alias("dolgozo"); }

// ---- Export ---------------------------------------------------------------------

int run_export(const Args& a) {
  if (!open_company(a)) return 1;
  dbf::Table& t = *employees();
  std::ofstream out(a.file, std::ios::binary | std::ios::trunc);
  if (!out) {
    std::cerr << "berctl employees: cannot write " << a.file << "\n";
    return 1;
  }
  const auto& fields = t.fields();
  for (std::size_t i = 0; i < fields.size(); ++i) out << (i ? "," : "") << fields[i].name;
  out << "\r\n";
  const int order = t.order();
  t.set_order(0);  // the records in the order they were written
  int n = 0;
  for (dbf::Status s = t.go_top(); s == dbf::Status::kOk && !t.eof(); s = t.skip(1)) {
    if (t.deleted()) continue;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      xbase::Value v;
      t.get(static_cast<int>(i), v);
      out << (i ? "," : "") << csv_cell(cell_of(fields[i], v));
    }
    out << "\r\n";
    ++n;
  }
  t.set_order(order);
  out.close();
  if (!out) {
    std::cerr << "berctl employees: writing " << a.file << " failed\n";
    return 1;
  }
  std::cout << "exported " << n << " employees to " << a.file << "\n";
  return 0;
}

// ---- Import ---------------------------------------------------------------------

struct Prepared {
  int line = 0;
  std::uint32_t recno = 0;  // the stored record updated, 0 for a new one
  std::map<std::string, xbase::Value> buffer;  // X + field -> value
  bool has_memo = false;
  std::string memo;
};

struct Report {
  std::vector<std::string> errors, warnings;
  void add(int line, std::string_view field, const employee::Outcome& o) {
    std::string text = "line " + std::to_string(line) + ", " + std::string(field) + ": ";
    if (!o.message.empty()) text += to_utf8(o.message) + " (" + o.reason + ")";
    else text += o.reason;
    (o.refused() ? errors : warnings).push_back(text);
  }
  void error(int line, std::string_view field, const std::string& why) {
    errors.push_back("line " + std::to_string(line) + ", " + std::string(field) + ": " + why);
  }
};

void snapshot(dbf::Table& t, Prepared* p) {
  auto& m = xbase::Memvars::global();
  for (const dbf::Field& f : t.fields())
    if (f.type != 'M') p->buffer["X" + f.name] = m.get("X" + f.name);
}

void restore(const Prepared& p) {
  auto& m = xbase::Memvars::global();
  for (const auto& [name, v] : p.buffer) m.set(name, v);
}

int run_import(const Args& a) {
  std::ifstream in(a.file, std::ios::binary);
  if (!in) {
    std::cerr << "berctl employees: cannot read " << a.file << "\n";
    return 1;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  std::vector<CsvRecord> records;
  int bad = 0;
  if (!parse_csv(ss.str(), &records, &bad)) {
    std::cerr << a.file << ": line " << bad << ": a quoted cell is not closed\n";
    return 1;
  }
  if (records.empty()) {
    std::cerr << a.file << ": no header line\n";
    return 1;
  }
  if (!open_company(a)) return 1;
  dbf::Table& t = *employees();
  store::PUBI(t);

  Report report;
  // The header: field names of the employee table, each once.
  std::vector<int> columns;
  std::set<int> seen;
  for (const std::string& name : records[0].cells) {
    const std::string field = xbase::upper(xbase::alltrim(name));
    const int i = t.field_index(field);
    if (i < 0) report.error(records[0].line, name, "the employee table has no such field");
    else if (!seen.insert(i).second) report.error(records[0].line, name, "the column appears twice");
    columns.push_back(i);
  }
  const int sz_field = t.field_index("SZEMSZAM");
  if (!seen.count(sz_field)) report.error(records[0].line, "SZEMSZAM", "the file has no personal number column");
  if (!report.errors.empty()) {
    for (const auto& e : report.errors) std::cerr << a.file << ": " << e << "\n";
    return 1;
  }

  // Every row judged before anything is written.
  std::vector<Prepared> rows;
  std::map<std::string, int> in_file;  // personal number -> line
  for (std::size_t r = 1; r < records.size(); ++r) {
    const CsvRecord& rec = records[r];
    if (rec.cells.size() != columns.size()) {
      report.error(rec.line, "-", std::to_string(rec.cells.size()) + " cells where the header has " +
                                      std::to_string(columns.size()));
      continue;
    }
    Prepared p;
    p.line = rec.line;
    std::vector<std::pair<int, xbase::Value>> values;
    bool row_ok = true;
    for (std::size_t c = 0; c < columns.size(); ++c) {
      const dbf::Field& f = t.fields()[static_cast<std::size_t>(columns[c])];
      bool lossless = true;
      const std::string text = xbase::utf8_to_cp852(rec.cells[c], &lossless);
      if (!lossless) {
        report.error(rec.line, f.name, "a character code page 852 lacks");
        row_ok = false;
        continue;
      }
      if (f.type == 'M') {
        p.has_memo = true;
        p.memo = text;
        continue;
      }
      xbase::Value v;
      std::string why;
      if (!install::text_to_value(f, text, &v, &why)) {
        report.error(rec.line, f.name, why);
        row_ok = false;
        continue;
      }
      if (f.type == 'N' && (v.num > store::field_max(f.len, f.dec) || v.num < store::field_min(f.len, f.dec))) {
        report.error(rec.line, f.name, "does not fit the field's " + std::to_string(f.len) + " places");
        row_ok = false;
        continue;
      }
      if (f.type == 'C') v.str = xbase::padr(xbase::rtrim(v.str), f.len);
      values.emplace_back(columns[c], std::move(v));
    }
    if (!row_ok) continue;
    std::string szemszam;
    for (const auto& [i, v] : values)
      if (i == sz_field) szemszam = std::string(xbase::rtrim(v.str));
    if (!szemszam.empty()) {
      if (auto [it, fresh] = in_file.emplace(szemszam, rec.line); !fresh) {
        report.error(rec.line, "SZEMSZAM", "the personal number is also on line " + std::to_string(it->second));
        continue;
      }
    }
    p.recno = employee::find_personal_number(t, szemszam, 0);
    if (p.recno != 0 && !a.update) {
      report.error(rec.line, "SZEMSZAM", "the employee exists already (--update changes existing employees)");
      continue;
    }
    // The buffer as a screen would hold it: blank for a new employee, the
    // stored record for a change, then the file's columns over it.
    std::map<std::string, xbase::Value> stored;
    if (p.recno != 0) {
      t.go_to(p.recno);
      store::BEOLV(t);
      for (const dbf::Field& f : t.fields())
        if (f.type != 'M') stored[f.name] = xbase::Memvars::global().get("X" + f.name);
    } else {
      store::INI(t);
    }
    for (const auto& [i, v] : values)
      xbase::Memvars::global().set("X" + t.fields()[static_cast<std::size_t>(i)].name, v);
    // A file without names as shown gets them composed from the name parts,
    // as leaving the name fields on the screen composes them.
    if (!seen.count(t.field_index("NEV"))) xbase::Memvars::global().set("XNEV", xbase::Value::text(""));
    employee::RuleContext ctx;
    ctx.mode = p.recno != 0 ? employee::Mode::kModify : employee::Mode::kEntry;
    ctx.recno = p.recno;
    if (p.recno != 0)
      ctx.before = [&stored](std::string_view field) -> const xbase::Value* {
        auto it = stored.find(std::string(field));
        return it == stored.end() ? nullptr : &it->second;
      };
    for (const employee::Finding& f : employee::check_record(ctx)) report.add(rec.line, f.field, f.outcome);
    snapshot(t, &p);
    rows.push_back(std::move(p));
  }

  for (const auto& e : report.errors) std::cerr << a.file << ": " << e << "\n";
  if (!report.errors.empty()) {
    std::cerr << "nothing imported: " << report.errors.size() << " error(s)\n";
    return 1;
  }
  if (!report.warnings.empty() && !a.accept_warnings) {
    for (const auto& w : report.warnings) std::cerr << a.file << ": warning: " << w << "\n";
    std::cerr << "nothing imported: " << report.warnings.size()
              << " warning(s); --accept-warnings imports the file with them\n";
    return 1;
  }

  // Everything under one lock of the table: the numbers tested once more
  // (another workstation may have taken one meanwhile), then written.
  dbf::WorkAreas& wa = store::areas();
  wa.select("dolgozo");
  if (!store::FILLOCK(5)) {
    say(std::cerr, store::kMatatSz);
    std::cerr << " (the employee table is in use; nothing imported)\n";
    return 1;
  }
  for (const Prepared& p : rows) {
    const auto it = p.buffer.find("XSZEMSZAM");
    if (it != p.buffer.end() && employee::szemszam_in_use(t, it->second.str, p.recno)) {
      report.error(p.line, "SZEMSZAM", "another workstation has just stored this personal number");
    }
  }
  int added = 0, changed = 0;
  if (report.errors.empty()) {
    for (const Prepared& p : rows) {
      restore(p);
      const employee::WriteResult w = employee::store_buffer_while_locked(p.recno);
      if (w != employee::WriteResult::kWritten) {
        report.error(p.line, "-", "the record could not be written: " + t.last_error());
        break;
      }
      if (p.has_memo) t.put(t.field_index("MEGJEGYZES"), xbase::Value::memo(p.memo));
      t.commit();
      (p.recno ? changed : added) += 1;
    }
  }
  t.unlock_all();
  for (const auto& e : report.errors) std::cerr << a.file << ": " << e << "\n";
  if (!report.errors.empty()) {
    std::cerr << (added + changed == 0 ? "nothing imported\n" : "the import stopped part-way\n");
    return 1;
  }
  for (const auto& w : report.warnings) std::cout << a.file << ": warning: " << w << "\n";
  std::cout << "imported " << rows.size() << " employees (" << added << " new, " << changed << " updated)";
  if (!report.warnings.empty()) std::cout << " with " << report.warnings.size() << " warning(s)";
  std::cout << "\n";
  return 0;
}

tools::Registrar reg([](CLI::App& app) {
  static Args a;
  auto* cmd = app.add_subcommand("employees", "Export or import the employee table as CSV (run in the year directory)");
  cmd->require_subcommand(1);
  auto common = [](CLI::App* sub) {
    sub->add_option("file", a.file, "the CSV file (UTF-8)")->required();
    sub->add_option("--where", a.where, "company record and user code, as the program's first argument")
        ->capture_default_str();
    sub->add_option("--year", a.year, "the year directory of a network company (the program's ATEV)");
  };
  auto* ex = cmd->add_subcommand("export", "Write every employee to FILE.csv");
  common(ex);
  ex->callback([] { tools::exit_status = run_export(a); });
  auto* im = cmd->add_subcommand("import", "Check FILE.csv as the entry screens would and add its employees");
  common(im);
  im->add_flag("--accept-warnings", a.accept_warnings, "import although the checks warned, listing the warnings");
  im->add_flag("--update", a.update, "change employees whose personal number exists already");
  im->callback([] { tools::exit_status = run_import(a); });
});

}  // namespace
