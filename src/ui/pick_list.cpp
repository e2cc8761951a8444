#include "ui/pick_list.h"

#include <algorithm>

#include "ui/nested_reader.h"
#include "xbase/codepage.h"

namespace ui {

using namespace term;

int pick_from_list(Console& console, const PickList& p) {
  const int n = static_cast<int>(p.entries.size());
  if (n == 0 || p.bottom < p.top || p.right < p.left) return 0;
  NestedReader own_escape;  // Esc closes the list, not the form below
  auto may = [&](int i) { return p.selectable.empty() || (i < static_cast<int>(p.selectable.size()) && p.selectable[static_cast<std::size_t>(i)]); };
  const int rows = p.bottom - p.top + 1;
  const int width = p.right - p.left + 1;
  int cur = std::clamp(p.start - 1, 0, n - 1);
  int first = std::max(0, std::min(cur, n - rows));
  Screen& scr = console.screen();
  const bool cursor_was = scr.cursor_visible();
  scr.show_cursor(false);
  int result = 0;
  auto draw = [&] {
    if (cur < first) first = cur;
    if (cur >= first + rows) first = cur - rows + 1;
    for (int r = 0; r < rows; ++r) {
      int i = first + r;
      std::string text = i < n ? p.entries[static_cast<std::size_t>(i)] : std::string();
      text.resize(static_cast<std::size_t>(width), ' ');
      Attr a = i >= n ? p.colors[ColorSlot::Standard]
               : i == cur ? p.colors[ColorSlot::Enhanced]
               : may(i)   ? p.colors[ColorSlot::Standard]
                          : p.colors[ColorSlot::Unselected];
      scr.put(p.top + r, p.left, text, a);
    }
  };
  for (;;) {
    draw();
    Key k = console.wait_key();
    if (console.keyboard().run_binding(k)) continue;
    if (k == K_ESC) break;
    if (k == K_ENTER) {
      if (may(cur)) {
        result = cur + 1;
        break;
      }
      continue;
    }
    if (is_mouse(k)) {
      int r = mouse_row(k), c = mouse_col(k);
      if (mouse_button(k) == MouseButton::Right) break;
      if (mouse_button(k) == MouseButton::Middle) continue;
      if (r < p.top || r > p.bottom || c < p.left || c > p.right) continue;
      int i = first + r - p.top;
      if (i < n && may(i)) {
        cur = i;
        result = cur + 1;
        break;
      }
      continue;
    }
    switch (k) {
      case K_UP: cur = std::max(0, cur - 1); break;
      case K_DOWN: cur = std::min(n - 1, cur + 1); break;
      case K_PGUP: cur = std::max(0, cur - rows); break;
      case K_PGDN: cur = std::min(n - 1, cur + rows); break;
      case K_HOME:
      case K_CTRL_PGUP: cur = 0; break;
      case K_END:
      case K_CTRL_PGDN: cur = n - 1; break;
      default:
        if (is_char_key(k)) {
          unsigned char want = xbase::upper852(static_cast<unsigned char>(k));
          for (int t = 1; t <= n; ++t) {
            int i = (cur + t) % n;
            const std::string& e = p.entries[static_cast<std::size_t>(i)];
            if (!e.empty() && xbase::upper852(static_cast<unsigned char>(e[0])) == want) {
              cur = i;
              break;
            }
          }
        }
        break;
    }
  }
  draw();
  scr.show_cursor(cursor_was);
  return result;
}

}  // namespace ui
