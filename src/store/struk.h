// The structure test and migration: a table whose fields differ from its
// catalogue entry is rebuilt in the catalogue layout with its data carried
// over by field name. The old file is kept under a backup name beginning
// with "X" until the new table is complete.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dbf/format.h"
#include "store/catalogue.h"

namespace store {

// Whether `fields` (in file order) are exactly the catalogue's.
bool same_structure(const std::vector<dbf::Field>& fields, const TableDef& def);

// Tests and migrates the table `file` ("dolgoz25", "berceg") of directory
// `dir`, open exclusively under `alias` (default: `file`) in the run's work
// areas. On return it is open there again in the catalogue layout. Sets the
// named value UJINDEX: true when the table was rebuilt. A table the
// catalogue does not define is left alone. For the employee table the field
// descriptions (stdolg<YY>) are written anew. A failure shows its message
// and ends the program through the exit routine.
void STRUK(const std::string& file, const std::string& dir, std::string alias = {});

// "dolgoz25" -> "Xolgoz25".
std::string backup_name(std::string_view file);

// Brings back a table whose migration was cut short: when the backup of
// `file` exists, it holds the complete old data (it is deleted only after
// the new table was filled), so it replaces whatever stands under the
// table's name. True when it restored one.
bool recover_interrupted_migration(const std::string& file, const std::string& dir);

// Writes the employee field descriptions stdolg<EV> into the common
// directory: "SSZ" first, then each described employee field.
void DOLGLEIR();

namespace testing {
// Called between the backup and the rebuild (crash tests stop there).
extern void (*after_backup)();
}  // namespace testing

}  // namespace store
