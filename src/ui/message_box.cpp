#include "ui/message_box.h"

#include <algorithm>

namespace ui {

using namespace term;

Key message_box(Console& console, const std::vector<std::string>& lines, Attr attr) {
  Screen& scr = console.screen();
  int width = 0;
  for (const auto& l : lines) width = std::max(width, static_cast<int>(l.size()));
  width = std::min(width, Screen::kCols - 6);
  int height = std::min(static_cast<int>(lines.size()), Screen::kRows - 4);
  int top = (Screen::kRows - height - 2) / 2;
  int left = (Screen::kCols - width - 4) / 2;
  int bottom = top + height + 1, right = left + width + 3;
  SavedRegion under = scr.save(top, left, bottom + 1, right + 2);
  scr.box(top, left, bottom, right, std::string(frame_double()) + " ", attr);
  scr.shadow(top, left, bottom, right);
  for (int i = 0; i < height; ++i)
    scr.put(top + 1 + i, left + 2, lines[static_cast<std::size_t>(i)].substr(0, static_cast<std::size_t>(width)), attr);
  const bool cursor_was = scr.cursor_visible();
  scr.show_cursor(false);
  Key k = console.wait_key();
  scr.restore(under);
  scr.show_cursor(cursor_was);
  return k;
}

}  // namespace ui
