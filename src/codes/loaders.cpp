/*
 * Reads code tables from the common and company directories whole, then publishes them as picker
 * entry lists, as name-keyed columns of values with one element per row in code order, as global
 * named values and as .prn list files. read_table is the shared reader: it uses a table already
 * open under its alias or opens the table itself, reads every row, sorts the rows by the first
 * field, and gives back the previously selected area and the record position. ASZOBE builds the
 * 08-return row list and also creates kontir<YY> from d<YY>08a when that table is missing, writing
 * a per-process work file and linking it into place. register_operations registers these loaders
 * and the other code modules' operations.
 */
#include "codes/loaders.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <unistd.h>

#include "codes/aktall.h"
#include "codes/code_pages.h"
#include "codes/konst.h"
#include "codes/maintenance.h"
#include "codes/tables.h"
#include "dbf/names.h"
#include "dbf/workareas.h"
#include "store/access.h"
#include "store/failure.h"
#include "store/session.h"
#include "ui/session.h"
#include "xbase/codepage.h"
#include "xbase/date.h"
#include "xbase/memvar.h"
#include "xbase/number.h"
#include "xbase/strings.h"

namespace codes {

using namespace xbase::literals;

namespace {

// The std::less<> comparator allows lookups with any string-like key. Map nodes do not move, so a
// pointer handed out by column() stays valid, but its contents change when a loader assigns that
// key again.
std::map<std::string, std::vector<xbase::Value>, std::less<>>& columns() {
  static std::map<std::string, std::vector<xbase::Value>, std::less<>> c;
  return c;
}

xbase::Memvars& mv() { return xbase::Memvars::global(); }

// names and each row's values share one index order, the order of the table's fields.
struct Rows {
  std::vector<std::string> names;              // field names, upper case
  std::vector<std::vector<xbase::Value>> rows;  // in code order
  int field(std::string_view n) const {
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] == n) return static_cast<int>(i);
    return -1;
  }
  std::string text(std::size_t r, std::string_view n) const {
    // A field that the table lacks reads as an empty string instead of failing, so optional fields
    // such as PSP or PPAR need no check.
    const int f = field(n);
    return f < 0 ? std::string() : rows[r][static_cast<std::size_t>(f)].str;
  }
};

// Reads a code table (stem + year) whole, sorted by its code field (the
// first field); a description table (`described`: the stem is the whole
// name) keeps its record order. `close_open` closes it when it was found
// open under its alias.
bool read_table(const std::string& dir, std::string_view stem, bool close_open, Rows* out, bool described = false) {
  dbf::WorkAreas& wa = store::areas();
  const int before = wa.current();
  // 0 means the table is not open under the alias `stem`. A described table's file name is the
  // stem alone; a code table's file name is the stem followed by EV.
  const int open_area = wa.area_of(stem);
  const std::string path = store::file_in(dir, std::string(stem) + (described ? "" : store::text_value("EV")));
  if (open_area != 0) {
    wa.select(open_area);
  } else {
    wa.select(0);
    if (!store::NETUSE(path, stem, true, 5)) {
      store::message(store::open_failure_message(path));
      wa.select(before);
      return false;
    }
  }
  dbf::Table& t = *wa.table();
  for (const dbf::Field& f : t.fields()) out->names.push_back(xbase::upper(f.name));
  // Remembered so that a table the caller had open goes back to its record afterwards.
  const std::uint32_t keep = t.recno();
  dbf::Status s = t.go_top();
  for (; s == dbf::Status::kOk && !t.eof(); s = t.skip(1)) {
    std::vector<xbase::Value> row(out->names.size());
    for (int i = 0; i < t.field_count() && s == dbf::Status::kOk; ++i) s = t.get(i, row[static_cast<std::size_t>(i)]);
    if (s != dbf::Status::kOk) break;
    out->rows.push_back(std::move(row));
  }
  if (s != dbf::Status::kOk) {
    // Part of a code table is not the code table.
    store::report_failure(t, s);
    // Closes only a table that this call opened, or one the caller asked to close.
    if (open_area == 0 || close_open) wa.close();
    wa.select(before);
    return false;
  }
  // Code order whatever index the table has open.
  if (!described)
    std::stable_sort(out->rows.begin(), out->rows.end(),
                   [](const auto& a, const auto& b) { return a[0].str < b[0].str; });
  // keep is 0 when the open table had no current record; then the table is not repositioned.
  if (open_area == 0 || close_open) {
    wa.close();
  } else if (keep != 0) {
    // The rows are read; only the table's place could not be given back.
    store::report_failure(t, t.go_to(keep));
  }
  wa.select(before);
  return true;
}

// code + separator + name per record; `blank_width` > 0 gives one blank
// entry of that width for an empty table.
Entries code_list(const Rows& r, std::string_view code, std::string_view name, std::string_view sep,
                  std::size_t blank_width) {
  Entries e;
  // For example, code "01" with separator " " and name "X" gives "01 X".
  for (std::size_t i = 0; i < r.rows.size(); ++i) e.push_back(r.text(i, code) + std::string(sep) + r.text(i, name));
  // Gives an empty table one blank entry of the stated width instead of no entries; a width of 0
  // leaves the list empty.
  if (e.empty() && blank_width > 0) e.emplace_back(blank_width, ' ');
  return e;
}

// The code list printed for F1 inside the picker: a plain list of the
// entries, one a line.
void print_list(std::string_view stem, const Entries& e) {
  std::ofstream out(print_file(stem), std::ios::binary | std::ios::trunc);
  for (const std::string& s : e) out << s << "\r\n";
}

}  // namespace

const std::vector<xbase::Value>* column(std::string_view name) {
  const auto it = columns().find(xbase::upper(name));
  return it == columns().end() ? nullptr : &it->second;
}

std::string print_file(std::string_view stem) {
  // The file is named per user from XUS, or per process when XUS is blank, so that concurrent
  // sessions write separate files, for example jclist_<user>.prn.
  std::string us(xbase::alltrim(store::text_value("XUS")));
  if (us.empty()) us = std::to_string(getpid());
  return store::file_in(store::dirs().common, std::string(stem) + "_" + xbase::lower(us) + ".prn");
}

bool JOGCIMBE() {
  Rows r;
  if (!read_table(store::dirs().common, "jogcim", true, &r)) return false;
  // Each field becomes the column "J" plus its name, so JOGCIM becomes "JJOGCIM", and element i
  // belongs to the i-th title in code order.
  for (std::size_t f = 0; f < r.names.size(); ++f) {
    std::vector<xbase::Value> col;
    for (const auto& row : r.rows) col.push_back(row[f]);
    columns()["J" + r.names[f]] = std::move(col);
  }
  std::vector<xbase::Value> vala, vpot;
  for (std::size_t i = 0; i < r.rows.size(); ++i) {
    const std::string jell(xbase::alltrim(r.text(i, "JELL")));
    // JVALA is true only where JELL is "1"; JVPOT is true for JELL "2" to "5".
    vala.push_back(xbase::Value::logical(jell == "1"));
    vpot.push_back(xbase::Value::logical(jell == "2" || jell == "3" || jell == "4" || jell == "5"));
  }
  columns()["JVALA"] = std::move(vala);
  columns()["JVPOT"] = std::move(vpot);
  Entries kjogcim = code_list(r, "JOGCIM", "JCNEV", " ", 0);
  // The special-supplement codes: the later title in code order wins.
  if (const Entries* psp = list("KPSP"))
    for (const std::string& e : *psp) mv().set(e.substr(0, 2) + "kod", xbase::Value::text("   "));
  std::string efojc;
  const std::string efoasz(xbase::alltrim(store::text_value("EFOASZ")));
  for (std::size_t i = 0; i < r.rows.size(); ++i) {
    const std::string psp(xbase::alltrim(r.text(i, "PSP")));
    if (!psp.empty()) mv().set(psp + "kod", xbase::Value::text(r.text(i, "JOGCIM")));
    // EFOJC collects, each followed by a comma, the titles whose ASZO1 contains EFOASZ, for
    // example "101,205,"; it is empty when EFOASZ is blank.
    if (!efoasz.empty() && r.text(i, "ASZO1").find(efoasz) != std::string::npos) efojc += r.text(i, "JOGCIM") + ",";
  }
  mv().set("EFOJC", xbase::Value::text(efojc));
  // The file is printed before the list is moved into set_list.
  print_list("jclist", kjogcim);
  set_list("KJOGCIM", std::move(kjogcim));
  return true;
}

bool LEVKODBE() {
  Rows r;
  if (!read_table(store::dirs().common, "levkod", true, &r)) return false;
  Entries klevkod = code_list(r, "LEVKOD", "LEVNEV", "  ", 0);
  std::vector<xbase::Value> pri, ppar;
  std::string post;
  for (std::size_t i = 0; i < r.rows.size(); ++i) {
    const int f = r.field("LEVPRI");
    // A missing LEVPRI field gives a priority of 0 for every row.
    pri.push_back(f < 0 ? xbase::Value::number(0) : r.rows[i][static_cast<std::size_t>(f)]);
    ppar.push_back(xbase::Value::text(r.text(i, "PPAR")));
    // POST is the first code, in code order, whose upper-cased name starts with POSTA; it stays
    // empty when no name does.
    if (post.empty() && xbase::upper(r.text(i, "LEVNEV")).starts_with("POSTA")) post = r.text(i, "LEVKOD");
  }
  columns()["LEVPR"] = std::move(pri);
  columns()["JPPAR"] = std::move(ppar);
  mv().set("POST", xbase::Value::text(post));
  print_list("levjcl", klevkod);
  set_list("KLEVKOD", std::move(klevkod));
  return true;
}

bool BKTGHBE() {
  Rows r;
  if (!read_table(store::dirs().company, "bktgh", false, &r)) return false;
  // The blank entry is as wide as code, blank and name together (35).
  set_list("KBKTGH", code_list(r, "BKTGH", "BKTGHNEV", " ", 35));
  return true;
}

bool EGYSEGBE() {
  Rows r;
  if (!read_table(store::dirs().company, "egyseg", false, &r)) return false;
  // VANKIF is false for an empty table, even though the list then gets its one blank entry.
  mv().set("VANKIF", xbase::Value::logical(!r.rows.empty()));
  set_list("KEGYSEG", code_list(r, "EGYSEG", "EGYSEGNEV", " ", 35));
  return true;
}

bool SZAKMABE() {
  Rows r;
  if (!read_table(store::dirs().company, "szakma", false, &r)) return false;
  set_list("KSZAK", code_list(r, "SZAK", "SZNEV", " ", 35));
  return true;
}

// Creates a table at `path` with the listed fields that d<YY>08a has, and copies into it only the
// rows whose JEL is not blank. The source is closed and the previous area selected again on each
// path after the open.
bool write_kontir(const std::string& path, std::string* error) {
  const std::string common = store::dirs().common, ev = store::text_value("EV");
  dbf::WorkAreas& wa = store::areas();
  const int before = wa.current();
  const std::string src = store::file_in(common, "d" + ev + "08a");
  wa.select(0);
  if (!store::NETUSE(src, "d08a", true, 5)) {
    *error = store::open_failure_message(src);
    wa.select(before);
    return false;
  }
  dbf::Table& t = *wa.table();
  std::vector<dbf::Field> fields;
  std::vector<int> from;
  for (const char* n : {"MSOR", "DO", "SZ1", "JEL", "FKSZAM", "ELLENSZLA", "KF", "FELONEV", "LJ", "BJ", "CSOP"}) {
    const int i = t.field_index(n);
    if (i < 0) continue;
    dbf::Field f = t.fields()[static_cast<std::size_t>(i)];
    f.offset = 0;
    fields.push_back(f);
    // from[k] is the source field index of output field k.
    from.push_back(i);
  }
  bool ok = dbf::Table::create(path, fields, error) == dbf::Status::kOk;
  if (ok) {
    dbf::Status st;
    auto out = dbf::Table::open(path, dbf::OpenOptions{false, false}, &st, error);
    ok = out != nullptr;
    const int jel = t.field_index("JEL");
    // A row of the source that cannot be read stops the copy: a table
    // missing rows is not written as the whole.
    dbf::Status s = dbf::Status::kOk;
    for (s = t.go_top(); ok && s == dbf::Status::kOk && !t.eof(); s = t.skip(1)) {
      xbase::Value v;
      if (jel >= 0 && (s = t.get(jel, v)) != dbf::Status::kOk) break;
      // When the source has no JEL field, every row is skipped and the created table stays empty.
      if (jel < 0 || xbase::alltrim(v.str).empty()) continue;
      ok = out->append_blank() == dbf::Status::kOk;
      for (std::size_t k = 0; ok && k < from.size(); ++k) {
        if ((s = t.get(from[k], v)) != dbf::Status::kOk) break;
        ok = out->put(static_cast<int>(k), v) == dbf::Status::kOk;
      }
      if (s != dbf::Status::kOk) break;
    }
    // A failed output write has already cleared ok, so this reports only a read failure of the
    // source.
    if (ok && s != dbf::Status::kOk) {
      *error = store::table_error(t, s);
      ok = false;
    }
    if (ok) ok = out->commit() == dbf::Status::kOk;
    // Takes the output table's error only when no message has been set yet.
    if (!ok && out && error->empty()) *error = out->last_error();
  }
  wa.close();
  wa.select(before);
  return ok;
}

std::string kontir_work_file(std::string_view stem) {
  // The name holds the process id, for example kontir<EV>_<pid>.dbf, so two processes building at
  // once use separate files.
  return store::file_in(store::dirs().common, std::string(stem) + store::text_value("EV") + "_" +
                                                  std::to_string(getpid()) + ".dbf");
}

namespace {

// kontir<YY> from the rows of d<YY>08a that have a posting mark, when it is
// missing.
void make_kontir(const std::string& common, const std::string& ev) {
  const std::string final_path = store::file_in(common, "kontir" + ev + ".dbf");
  // An existing kontir table is left as it is; only a missing one is built.
  if (!dbf::find_existing(final_path).empty()) return;
  const std::string temp = kontir_work_file("kontir");
  std::string error;
  bool ok = write_kontir(temp, &error);
  // link() refuses an existing name: a table another workstation put there
  // in the meantime stays as it is.
  if (ok && link(temp.c_str(), final_path.c_str()) != 0 && errno != EEXIST) ok = false;
  // The work file is removed whether or not the link succeeded; after a successful link the table
  // lives on under the final name.
  std::remove(temp.c_str());
  // With no message from write_kontir, the text comes from errno as left by link.
  if (!ok) store::message(error.empty() ? "kontir" + ev + ": " + std::string(std::strerror(errno)) : error);
}

}  // namespace

bool ASZOBE() {
  const std::string common = store::dirs().common, ev = store::text_value("EV");
  const bool ekhos = store::logical_value("EKHOS");
  Rows m, a;
  // Both tables are read in record order; if the first read fails, the second is not tried.
  if (!read_table(common, "d" + ev + "08m", false, &m, true) || !read_table(common, "d" + ev + "08a", false, &a, true))
    return false;
  Entries e;
  for (std::size_t i = 0; i < m.rows.size(); ++i) {
    const std::string adoz = m.text(i, "ADOZ"), tbe(xbase::alltrim(m.text(i, "TBE")));
    if (xbase::alltrim(adoz).empty()) continue;
    // Rows from d<YY>08m count only when TBE is "b" or "f", or "e" when EKHOS is set.
    if (!(tbe == "b" || (tbe == "e" && ekhos) || tbe == "f")) continue;
    e.push_back(m.text(i, "MSOR") + " " + m.text(i, "DO") +
                (xbase::alltrim(m.text(i, "DME")) == "M" ? "." : " ") + "   " + m.text(i, "SZ1") + " " + adoz +
                " " + m.text(i, "KSOR"));
  }
  for (std::size_t i = 0; i < a.rows.size(); ++i) {
    const std::string adoz = a.text(i, "ADOZ");
    if (xbase::alltrim(adoz).empty()) continue;
    // MSOR is printed as an integer padded to 4 digits with zeros, so " 12" becomes "0012" and
    // non-numeric text becomes "0000".
    const long msor = std::atol(std::string(xbase::alltrim(a.text(i, "MSOR"))).c_str());
    e.push_back(xbase::padl(std::to_string(msor), 4, '0') + " " + a.text(i, "DO") +
                (xbase::alltrim(adoz).size() == 1 ? "." : " ") + std::string(" - msz nem köt."_852) +
                a.text(i, "SZ1") + adoz + "     ");
  }
  e.push_back(std::string("NEM       Adómentes v nem bevallandó, nem szerepel az asz-ban  M  "_852) + "     ");
  set_list("KASZO", std::move(e));
  // A failure to build kontir is only shown; ASZOBE still returns true once the list is set.
  make_kontir(common, ev);
  return true;
}

bool TOMBBE(const std::string& path, std::string_view name, const std::vector<int>& fields) {
  dbf::WorkAreas& wa = store::areas();
  const int before = wa.current();
  wa.select(0);
  if (!store::NETUSE(path, "", true, 5)) {
    store::message(store::open_failure_message(path));
    wa.select(before);
    return false;
  }
  dbf::Table& t = *wa.table();
  Entries e;
  dbf::Status s = t.go_top();
  for (; s == dbf::Status::kOk && !t.eof(); s = t.skip(1)) {
    std::string line;
    for (int f : fields) {
      // Field numbers are 1-based; a number outside 1..field_count is skipped silently.
      if (f < 1 || f > t.field_count()) continue;
      xbase::Value v;
      if ((s = t.get(f - 1, v)) != dbf::Status::kOk) break;
      switch (v.type) {
        // Numbers take width 7 with the value's own decimals, dates go through dtoc, logicals
        // become T or F, and other types are used as text; each value is followed by two blanks.
        case xbase::Type::Num: line += xbase::str(v.num, 7, v.dec); break;
        case xbase::Type::Date: line += xbase::dtoc(v.date); break;
        case xbase::Type::Logical: line += v.log ? "T" : "F"; break;
        default: line += v.str;
      }
      line += "  ";
    }
    if (s != dbf::Status::kOk) break;
    e.push_back(std::move(line));
  }
  // A list cut short by a damaged table is not set.
  if (s != dbf::Status::kOk) store::report_failure(t, s);
  // The table is closed whether the read succeeded or not.
  wa.close();
  wa.select(before);
  if (s != dbf::Status::kOk) return false;
  set_list(name, std::move(e));
  return true;
}

bool KIFOGVISZ() {
  std::ofstream out(print_file("fogvisz"), std::ios::binary | std::ios::trunc);
  out << store::text_value("DUPLEXBE") << "\r\n"
      << std::string_view("Kód   megnevezés           szha  btbj  bnyj  btej  bpej   alk.m"_852) << "\r\n";
  for (const FogviszRow& r : fogvisz()) {
    out << r.entry;
    // Each flag is written with four blanks before it and one after, so flags {1,0} give "    1
    // 0 " before the two blanks and fvisz.
    for (int f : r.flags) out << "    " << f << ' ';
    out << "  " << r.fvisz << "\r\n";
  }
  // The result reflects the stream's state after the last write.
  return static_cast<bool>(out);
}

// Besides the loaders named here, this registers the constant, maintenance, code-page and aktall
// operations through their own registration functions.
void register_operations() {
  ui::register_operation("BKTGHBE", [] { return BKTGHBE(); });
  ui::register_operation("JOGCIMBE", [] { return JOGCIMBE(); });
  ui::register_operation("LEVKODBE", [] { return LEVKODBE(); });
  ui::register_operation("EGYSEGBE", [] { return EGYSEGBE(); });
  register_constant_operations();
  register_maintenance_operations();
  register_code_pages();
  register_aktall_operations();
}

}  // namespace codes
