// The table list ALLOM: the tables the menus make current, by row number,
// with the alias, the display name and the key field of each. Making a row
// current sets the named values ALLOMANY, AKTALL, AKTNEV and AKTIND that
// the entry, search and browse operations read.
#pragma once

#include <string>

namespace ui {

struct TableListRow {
  std::string alias;  // empty: the row is not used
  std::string name;   // display name, code page 852
  std::string key;
};

// Rows 1 .. 21; any other number gives an empty row.
const TableListRow& ALLOM(int row);
// ALLOMANY := row; AKTALL, AKTNEV, AKTIND := its alias, name and key.
void select_table(int row);

}  // namespace ui
