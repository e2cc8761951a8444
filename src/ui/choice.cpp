#include "ui/choice.h"

#include "ui/menu.h"

namespace ui {

using namespace term;

int choose_on_row(Console& console, const RowChoice& c) {
  Screen& scr = console.screen();
  scr.fill(c.row, c.col, c.row, Screen::kCols - 1, ' ', make_attr(7, 0));
  console.keyboard().flush();
  int col = c.col;
  if (!c.text.empty()) col = scr.put(c.row, col, c.text, c.text_attr) + 1;
  std::vector<MenuItem> items;
  for (const std::string& ch : c.choices) {
    MenuItem it;
    it.row = c.row;
    it.col = col;
    it.label = " " + ch + " ";
    col += static_cast<int>(it.label.size()) + 1;
    items.push_back(std::move(it));
  }
  MenuOptions o;
  o.colors = c.colors;
  o.message_row = -1;
  MenuResult r = run_menu(console, items, c.start, o);
  console.keyboard().flush();
  return r.choice;
}

}  // namespace ui
