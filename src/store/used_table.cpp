#include "store/used_table.h"

#include "dbf/names.h"
#include "store/access.h"
#include "store/session.h"

namespace store {

UsedTable::UsedTable(const std::string& path, std::string_view alias, std::vector<std::string> indexes) {
  dbf::WorkAreas& wa = areas();
  before_ = wa.current();
  area_ = wa.area_of(alias);
  if (area_ != 0) return;
  wa.select(0);
  if (!NETUSE(path, alias, logical_value("HALO"), 5)) {
    message(open_failure_message(path));
    wa.select(before_);
    return;
  }
  area_ = wa.current();
  opened_ = true;
  dbf::Table& t = *wa.table();
  for (const std::string& ix : indexes) {
    // A missing index is made by the next maintenance; one that is there but
    // will not open must not be left behind while the table changes.
    if (dbf::find_existing(ix).empty()) continue;
    std::string error;
    if (t.open_index(dbf::find_existing(ix), &error) != dbf::Status::kOk) {
      message(error.empty() ? ix : error);
      wa.close(area_);
      area_ = 0;
      opened_ = false;
      wa.select(before_);
      return;
    }
  }
  if (t.index_count() > 0 && t.set_order(1) != dbf::Status::kOk) {
    message(t.last_error());
    wa.close(area_);
    area_ = 0;
    opened_ = false;
    wa.select(before_);
  }
}

UsedTable::~UsedTable() {
  dbf::WorkAreas& wa = areas();
  if (opened_ && area_ != 0) wa.close(area_);
  wa.select(before_);
}

dbf::Table& UsedTable::table() const { return *areas().table(area_); }

}  // namespace store
