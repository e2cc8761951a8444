// Where the menus of the main menu tree stand: the columns of the top-menu
// items, the position of the open first-level drop-down (the second level
// is placed beside it) and the screens saved at each level (SC1, SC2, SC3).
#pragma once

#include <array>

#include "term/screen.h"

namespace ui {

struct MenuLayout {
  // MEO1 .. MEO8 (index 0 unused): two columns left of each top item.
  std::array<int, 10> meo{0, 2, 2, 2, 2, 2, 2, 2, 2, 2};
  int mo1 = 2;   // first column of the open first-level drop-down
  int msh1 = 0;  // its label width - 1
  // The last drop-down drawn: first item row, first column, width - 1.
  int ms = 0, mo = 0, msh = 0;
  // SC1 (after the top-menu choice), SC2, SC3 (after a drop-down choice).
  std::array<term::SavedRegion, 4> saved{};
};

MenuLayout& menu_layout();
// SC1, SC2 or SC3.
term::SavedRegion& saved_screen(int level);

}  // namespace ui
