// The administrator's check of a data directory: every table read through
// record by record (header, deletion flags, field bytes, memo texts), every
// index compared entry by entry with the keys its table gives now, and the
// leftovers of interrupted rebuilds named. Nothing is changed: tables and
// indexes are opened shared and read-only, so the check may run while the
// program is in use (a record being written at that moment may be reported
// and is then checked again by the next run).
#pragma once

#include <string>
#include <vector>

namespace dbf {

struct CheckFinding {
  enum class Level { kOk, kWarning, kError };
  std::string file;
  Level level = Level::kOk;
  std::string detail;  // what was found (for kOk: what was checked)
};

const char* check_level_name(CheckFinding::Level level);

// Checks one table and, when given, the indexes that belong to it.
std::vector<CheckFinding> check_table(const std::string& path, const std::vector<std::string>& indexes);

// Checks every table (*.dbf) and index (*.ntx) of a directory. An index is
// matched to its table by the identity it records, or (indexes of other
// programs) by the first table its key expression reads; one that belongs
// to no table there is a warning.
std::vector<CheckFinding> check_directory(const std::string& dir);

}  // namespace dbf
