// What the code-table screens share: a table used for the length of one
// screen in the run's work areas, and the rows of one employee (or one
// employee and month) of a table as a browse sees them.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dbf/workareas.h"
#include "store/bongesz.h"
#include "store/used_table.h"

namespace codes {

// A table for one screen (store/used_table.h).
using store::UsedTable;


// The rows of a table that `keep` accepts, in the table's order. When the
// rows form one run of the index in use (the index key begins with the
// field the rows share), `seek_key` finds the first of them and a move
// stops at the end of the run; otherwise the table is read through.
class FilteredRows : public store::TableRowSource {
 public:
  using Keep = std::function<bool(dbf::Table&)>;
  FilteredRows(dbf::WorkAreas& areas, int area, Keep keep, std::string seek_key = {});

  void go_top() override;
  void go_bottom() override;
  long skip(long n) override;
  bool empty() const override;
  long count() const override;

  // The record numbers of the rows, in order; when the table fails to
  // move (failed()), only those before the failure.
  std::vector<std::uint32_t> records();

 private:
  bool keep(dbf::Table& t) const { return !t.eof() && keep_(t); }
  // From the current record on in `dir` to the first kept row; false (and
  // the end of file) when there is none.
  bool settle(int dir);
  // To the end of file, past the last record.
  void to_end();

  Keep keep_;
  std::string seek_key_;
};

// The text of field `name` of the current record as stored, blanks
// included ("" for a field the table does not have).
std::string raw_text(dbf::Table& t, std::string_view name);

}  // namespace codes
