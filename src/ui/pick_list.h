// A pick list over an array of texts in a window (ACHOICE): Up/Down,
// PgUp/PgDn, Home/End move, a typed letter jumps to the next entry that
// begins with it, Enter or a click picks, Esc leaves. An entry whose flag
// says it may not be chosen is shown in the unselected colour and cannot be
// picked.
#pragma once
#include <string>
#include <vector>

#include "term/console.h"

namespace ui {

struct PickList {
  int top = 0, left = 0, bottom = 0, right = 0;  // the window, inclusive
  std::vector<std::string> entries;
  std::vector<bool> selectable;  // empty: every entry
  int start = 1;                 // 1-based entry highlighted first
  term::ColorSet colors;         // standard, enhanced, unselected
};

// 1-based entry picked, 0 on Esc.
int pick_from_list(term::Console& console, const PickList& p);

}  // namespace ui
