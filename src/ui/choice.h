// A choice among prompts on one row (the message row): an optional question
// text, then each choice as " choice " one column after the previous. Left/
// Right move, the first letter chooses, mouse clicks are accepted.
#pragma once
#include <string>
#include <vector>

#include "term/console.h"

namespace ui {

struct RowChoice {
  int row = 29;
  int col = 0;
  std::string text;  // the question; empty: none
  std::vector<std::string> choices;
  int start = 1;  // highlighted first
  term::Attr text_attr = term::make_attr(7, 0);
  term::ColorSet colors;  // the prompts: standard and enhanced
};

// 1 .. number of choices; 0 on Esc. The row is blanked (black) from the
// column on before and the keyboard queue emptied before and after.
int choose_on_row(term::Console& console, const RowChoice& c);

}  // namespace ui
