// Creating a table in the catalogue layout.
#pragma once

#include <string>
#include <vector>

#include "dbf/format.h"
#include "dbf/table.h"
#include "store/catalogue.h"

namespace store {

// The catalogue entry as the table engine's field list.
std::vector<dbf::Field> field_list(const TableDef& t);

// Creates an empty table at `path` (".dbf" added) with the structure of its
// catalogue entry, found from the file's name as the structure test finds
// it. kInvalid with *error when the catalogue has no entry for the name.
dbf::Status create_table(const std::string& path, std::string* error);

}  // namespace store
