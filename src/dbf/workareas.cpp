/*
 * Holds open tables by work-area number, with a current area and one process-wide active set that
 * the expression functions RECNO, RECCOUNT, LASTREC, EOF, BOF, DELETED, FOUND and SELECT read.
 * Constructing a set makes it active and registers those functions in the global function table
 * the first time only. Destroying it closes every table and clears the active pointer if it still
 * points there. use opens a table into the current area after closing the old one there, and close
 * and close_all end relations that point into the tables they remove.
 */
#include "dbf/workareas.h"

#include "xbase/strings.h"

namespace dbf {

namespace {

// The most recently constructed or make_active set; with none, the table functions return their
// defaults.
WorkAreas* g_active = nullptr;

}  // namespace

WorkAreas::WorkAreas() {
  g_active = this;
  // A function-local static is initialized once, so later sets do not register the functions
  // again.
  static bool registered = [] {
    register_table_functions(xbase::Functions::global());
    return true;
  }();
  (void)registered;
}

WorkAreas::~WorkAreas() {
  close_all();
  if (g_active == this) g_active = nullptr;
}

WorkAreas* WorkAreas::active() { return g_active; }
void WorkAreas::make_active() { g_active = this; }

// Zero or a negative number picks the lowest unused area: with areas 1 and 3 in use, that is 2.
void WorkAreas::select(int n) { current_ = n <= 0 ? free_area() : n; }

bool WorkAreas::select(std::string_view alias) {
  int a = area_of(alias);
  if (a == 0) return false;
  current_ = a;
  return true;
}

int WorkAreas::free_area() const {
  int n = 1;
  while (areas_.count(n)) ++n;
  return n;
}

int WorkAreas::area_of(std::string_view alias) const {
  // Matching ignores case and trims the alias asked for, but not the stored alias; 0 means none
  // matched.
  std::string want = xbase::upper(xbase::alltrim(alias));
  for (const auto& [n, t] : areas_)
    if (xbase::upper(t->alias) == want) return n;
  return 0;
}

Table* WorkAreas::table(int area) {
  auto it = areas_.find(area);
  return it == areas_.end() ? nullptr : it->second.get();
}

Table* WorkAreas::find_alias(std::string_view alias) {
  // A one-letter alias A..J names work areas 1..10, as of old.
  int a = area_of(alias);
  // The letter is used only when no table has that alias; an empty area then gives null through
  // table().
  if (a == 0 && alias.size() == 1) {
    char c = static_cast<char>(xbase::upper(alias)[0]);
    if (c >= 'A' && c <= 'J') a = c - 'A' + 1;
  }
  return table(a);
}

Status WorkAreas::use(const std::string& path, std::string_view alias, const OpenOptions& opt, std::string* error) {
  // The old table is closed before the open, so a failed open or a rejected alias leaves the area
  // empty.
  close(current_);
  Status s = Status::kOk;
  auto t = Table::open(path, opt, &s, error);
  if (!t) return s;
  if (!xbase::alltrim(alias).empty()) t->alias = xbase::lower(xbase::alltrim(alias));
  // Checked after the close, so the alias of the table just closed may be reused here.
  int other = area_of(t->alias);
  if (other != 0) {
    *error = "alias " + t->alias + " is already in use in work area " + std::to_string(other);
    return Status::kInvalid;
  }
  t->set_resolver(this);
  t->set_hide_deleted(hide_deleted_);
  areas_[current_] = std::move(t);
  return Status::kOk;
}

void WorkAreas::close(int area) {
  auto it = areas_.find(area);
  if (it == areas_.end()) return;
  // Relations into the closed table end with it.
  for (auto& [n, t] : areas_)
    if (n != area) t->clear_relations_to(it->second.get());
  areas_.erase(it);
}

void WorkAreas::close_all() {
  // Every table's relations end before any table is destroyed.
  for (auto& [n, t] : areas_) t->clear_relations();
  areas_.clear();
}

void WorkAreas::set_hide_deleted(bool hide) {
  hide_deleted_ = hide;
  for (auto& [n, t] : areas_) t->set_hide_deleted(hide);
}

Status WorkAreas::set_relation(int parent, std::string_view child_alias, std::string_view key, std::string* error) {
  Table* p = table(parent);
  Table* c = find_alias(child_alias);
  if (!p || !c) {
    *error = !p ? "no table in work area " + std::to_string(parent) : "unknown alias " + std::string(child_alias);
    return Status::kInvalid;
  }
  return p->set_relation(c, key, error);
}

// ---- Functions on the current work area ---------------------------------------

namespace {

Table* current_table() {
  WorkAreas* w = WorkAreas::active();
  return w ? w->table() : nullptr;
}

void f_recno(const xbase::Args&, xbase::Value& out) {
  Table* t = current_table();
  out.set_number(t ? t->recno() : 0);
}
void f_reccount(const xbase::Args&, xbase::Value& out) {
  Table* t = current_table();
  out.set_number(t ? t->reccount() : 0);
}
void f_eof(const xbase::Args&, xbase::Value& out) {
  Table* t = current_table();
  // With no active set or no table, EOF and BOF are true, and RECNO and RECCOUNT give 0.
  out.set_logical(t ? t->eof() : true);
}
void f_bof(const xbase::Args&, xbase::Value& out) {
  Table* t = current_table();
  out.set_logical(t ? t->bof() : true);
}
void f_deleted(const xbase::Args&, xbase::Value& out) {
  Table* t = current_table();
  out.set_logical(t ? t->deleted() : false);
}
void f_found(const xbase::Args&, xbase::Value& out) {
  Table* t = current_table();
  out.set_logical(t ? t->found() : false);
}
void f_select(const xbase::Args& a, xbase::Value& out) {
  WorkAreas* w = WorkAreas::active();
  if (!w) {
    out.set_number(0);
    return;
  }
  // SELECT("x") gives the area of alias x or 0; with no argument, the current area.
  out.set_number(a.has(0) ? w->area_of(a.text(0)) : w->current());
}

}  // namespace

void register_table_functions(xbase::Functions& f) {
  f.add({"RECNO", 0, 0, f_recno, false});
  f.add({"RECCOUNT", 0, 0, f_reccount, false});
  // LASTREC is RECCOUNT under another name.
  f.add({"LASTREC", 0, 0, f_reccount, false});
  f.add({"EOF", 0, 0, f_eof, false});
  f.add({"BOF", 0, 0, f_bof, false});
  f.add({"DELETED", 0, 0, f_deleted, false});
  f.add({"FOUND", 0, 0, f_found, false});
  f.add({"SELECT", 0, 1, f_select, false});
}

}  // namespace dbf
