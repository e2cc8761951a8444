#include "codes/table_use.h"

#include "dbf/names.h"
#include "store/access.h"
#include "store/session.h"
#include "xbase/strings.h"

namespace codes {

FilteredRows::FilteredRows(dbf::WorkAreas& areas, int area, Keep keep, std::string seek_key)
    : TableRowSource(areas, area), keep_(std::move(keep)), seek_key_(std::move(seek_key)) {
  dbf::Table& t = table();
  // The run of equal keys is only a run in an index that starts with them.
  if (t.order() == 0) seek_key_.clear();
}

void FilteredRows::to_end() {
  dbf::Table& t = table();
  const dbf::Status s = t.go_bottom();
  check(s == dbf::Status::kOk ? t.skip(1) : s);
}

// A move that fails (a damaged table) ends where it is: the failure is
// shown once, and the rows stop moving (TableRowSource::check).
bool FilteredRows::settle(int dir) {
  dbf::Table& t = table();
  for (;;) {
    if (t.eof()) return false;
    if (keep(t)) return true;
    if (!seek_key_.empty()) break;
    if (!check(t.skip(dir))) return false;
    if (dir < 0 && t.bof()) {
      if (keep(t)) return true;
      break;
    }
  }
  to_end();
  return false;
}

void FilteredRows::go_top() {
  dbf::Table& t = table();
  if (!seek_key_.empty()) {
    if (!check(t.seek(xbase::Value::text(seek_key_)))) return;
    if (!t.found()) {
      to_end();
      return;
    }
    settle(1);
    return;
  }
  if (!check(t.go_top())) return;
  settle(1);
}

void FilteredRows::go_bottom() {
  dbf::Table& t = table();
  if (!seek_key_.empty()) {
    go_top();
    if (failed() || t.eof()) return;
    std::uint32_t last = t.recno();
    dbf::Status s = dbf::Status::kOk;
    while ((s = t.skip(1)) == dbf::Status::kOk && keep(t)) last = t.recno();
    if (check(s)) check(t.go_to(last));
    return;
  }
  if (!check(t.go_bottom())) return;
  settle(-1);
}

long FilteredRows::skip(long n) {
  if (failed()) return 0;
  dbf::Table& t = table();
  // A row just appended is not one of the rows until its fields are set;
  // the moves still start from it.
  if (t.eof()) {
    go_top();
    if (failed() || t.eof()) return 0;
  }
  const long step = n < 0 ? -1 : 1;
  long moved = 0;
  while (moved != n) {
    const std::uint32_t here = t.recno();
    bool found = false;
    for (;;) {
      if (!check(t.skip(step))) return moved;
      if (t.eof() || (step < 0 && t.bof())) break;
      if (keep(t)) {
        found = true;
        break;
      }
      if (!seek_key_.empty()) break;
    }
    if (!found) {
      check(t.go_to(here));
      break;
    }
    moved += step;
  }
  return moved;
}

bool FilteredRows::empty() const {
  auto* self = const_cast<FilteredRows*>(this);
  dbf::Table& t = table();
  const std::uint32_t was = t.recno();
  const bool was_eof = t.eof();
  self->go_top();
  // A table that cannot be read has no row to show.
  if (failed()) return true;
  const bool none = t.eof();
  if (!was_eof && was != 0) check(t.go_to(was));
  return none;
}

std::vector<std::uint32_t> FilteredRows::records() {
  dbf::Table& t = table();
  const std::uint32_t was = t.recno();
  const bool was_eof = t.eof();
  std::vector<std::uint32_t> out;
  go_top();
  if (!failed() && !t.eof()) {
    out.push_back(t.recno());
    while (skip(1) == 1) out.push_back(t.recno());
  }
  if (!failed() && !was_eof && was != 0) check(t.go_to(was));
  return out;
}

long FilteredRows::count() const { return static_cast<long>(const_cast<FilteredRows*>(this)->records().size()); }

std::string raw_text(dbf::Table& t, std::string_view name) {
  const int i = t.field_index(name);
  if (i < 0) return {};
  xbase::Value v;
  // Only a memo can fail to be read; a text field is in the record read.
  if (t.get(i, v) != dbf::Status::kOk) return {};
  return v.str;
}

}  // namespace codes
