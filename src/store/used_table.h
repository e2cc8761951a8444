// A table used for the length of one screen or one calculation in the
// run's work areas: the one the run has open already, or its file opened
// for the while and closed again.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dbf/table.h"

namespace store {

// A table for one screen. When the run already has it open under `alias`
// that table is used and left open; otherwise `path` is opened in a free
// work area (shared in network mode), with the index files given, and
// closed again at the end. The current work area is restored either way.
class UsedTable {
 public:
  UsedTable(const std::string& path, std::string_view alias, std::vector<std::string> indexes = {});
  ~UsedTable();
  UsedTable(const UsedTable&) = delete;
  UsedTable& operator=(const UsedTable&) = delete;

  // False when the table would not open; the message ("Más matatja!  " +
  // file name, or what is wrong with it) has been shown then.
  bool ok() const { return area_ != 0; }
  int area() const { return area_; }
  dbf::Table& table() const;

 private:
  int before_ = 0;
  int area_ = 0;
  bool opened_ = false;
};

}  // namespace store
