/*
 * Runs a menu of items placed at fixed screen positions. run_menu picks the starting item and
 * hides the cursor. It then loops: each pass redraws every item and the message line and reads one
 * key. Keys are tested in a fixed order: exit_keys, hot-key bindings, Esc, Enter, mouse, then
 * movement and letters. step handles every move that must skip disabled items, and first_letter
 * and hit decide letter and click choices. Every exit breaks to one ending, which draws once more
 * and restores the cursor.
 */
#include "ui/menu.h"

#include <algorithm>

#include "xbase/codepage.h"
#include "xbase/strings.h"

namespace ui {

using namespace term;

// Keeps the low three bits of the foreground and drops the bright bit, so foreground 14 becomes 6;
// the background is unchanged.
term::Attr dimmed(term::Attr standard) { return make_attr(attr_fg(standard) & 7, attr_bg(standard)); }

namespace {

// Uppercases the first non-blank byte through upper852, so " 1  Felvitel" yields '1'; an empty or
// all-blank label yields 0.
unsigned char first_letter(const std::string& label) {
  for (char c : label)
    if (c != ' ') return xbase::upper852(static_cast<unsigned char>(c));
  return 0;
}

// Moves from `from` by dir to the next enabled item, trying at most n positions. Without wrap,
// running off an end returns `from`; with wrap, n=5, from=4, dir=1 gives 0. A `from` of -1 or n
// starts outside the list, so Home, End and the start fallback reach the first or last enabled
// item.
int step(const std::vector<MenuItem>& items, int from, int dir, bool wrap) {
  const int n = static_cast<int>(items.size());
  int i = from;
  for (int tries = 0; tries < n; ++tries) {
    i += dir;
    if (i < 0 || i >= n) {
      if (!wrap) return from;
      i = (i + n) % n;
    }
    if (items[static_cast<std::size_t>(i)].enabled) return i;
  }
  return from;
}

// A click counts only on the item's row, in columns col to col+size-1 of the label's bytes.
bool hit(const MenuItem& it, int row, int col) {
  return row == it.row && col >= it.col && col < it.col + static_cast<int>(it.label.size());
}

}  // namespace

MenuResult run_menu(Console& console, const std::vector<MenuItem>& items, int start, const MenuOptions& o) {
  MenuResult result;
  const int n = static_cast<int>(items.size());
  if (std::none_of(items.begin(), items.end(), [](const MenuItem& m) { return m.enabled; })) {
    result.key = K_ESC;
    return result;
  }
  // start is 1-based. Any invalid start walks from -1, and that walk always finds an item because
  // at least one is enabled.
  int cur = start - 1;
  if (cur < 0 || cur >= n || !items[static_cast<std::size_t>(cur)].enabled) cur = step(items, -1, 1, true);
  Screen& scr = console.screen();
  const bool cursor_was = scr.cursor_visible();
  scr.show_cursor(false);
  auto draw = [&] {
    for (int i = 0; i < n; ++i) {
      const MenuItem& it = items[static_cast<std::size_t>(i)];
      Attr a = !it.enabled ? dimmed(o.colors[ColorSlot::Standard])
                           : i == cur ? o.colors[ColorSlot::Enhanced] : o.colors[ColorSlot::Standard];
      scr.put(it.row, it.col, it.label, a);
    }
    if (o.message_row >= 0) {
      scr.fill(o.message_row, 0, o.message_row, Screen::kCols - 1, ' ', o.colors[ColorSlot::Standard]);
      const std::string& m = items[static_cast<std::size_t>(cur)].message;
      // With kCols 80, a 20-byte message starts at column 30; a message wider than the row starts
      // at 0.
      int col = o.message_center ? std::max(0, (Screen::kCols - static_cast<int>(m.size())) / 2) : 0;
      scr.put(o.message_row, col, m, o.colors[ColorSlot::Standard]);
    }
  };
  for (;;) {
    draw();
    Key k = console.wait_key();
    // Exit keys win over every other meaning, including Esc and arrows, and leave choice 0.
    if (std::find(o.exit_keys.begin(), o.exit_keys.end(), k) != o.exit_keys.end()) {
      result.key = k;
      break;
    }
    if (console.keyboard().run_binding(k)) continue;
    if (k == K_ESC) {
      result.key = k;
      break;
    }
    if (k == K_ENTER) {
      result = {cur + 1, k};
      break;
    }
    if (is_mouse(k)) {
      if (!o.mouse) continue;
      int r = mouse_row(k), c = mouse_col(k);
      if (o.mouse_top >= 0 && (r < o.mouse_top || r > o.mouse_bottom || c < o.mouse_left || c > o.mouse_right))
        continue;
      if (mouse_button(k) == MouseButton::Middle) continue;
      if (mouse_button(k) == MouseButton::Right) {
        result.key = K_ESC;
        break;
      }
      auto it = std::find_if(items.begin(), items.end(), [&](const MenuItem& m) { return m.enabled && hit(m, r, c); });
      if (it != items.end()) {
        cur = static_cast<int>(it - items.begin());
        result = {cur + 1, k};
        break;
      }
      continue;
    }
    bool prev = (k == K_UP && o.vertical_arrows) || (k == K_LEFT && o.horizontal_arrows);
    bool next = (k == K_DOWN && o.vertical_arrows) || (k == K_RIGHT && o.horizontal_arrows);
    if (prev) {
      cur = step(items, cur, -1, o.wrap);
    } else if (next) {
      cur = step(items, cur, 1, o.wrap);
    } else if (k == K_HOME) {
      cur = step(items, -1, 1, false);
    } else if (k == K_END) {
      cur = step(items, n, -1, false);
    } else if (is_char_key(k)) {
      // The next enabled item (after the current one, wrapping) whose label
      // starts with the letter is chosen at once.
      unsigned char want = xbase::upper852(static_cast<unsigned char>(k));
      // The search runs from cur+1 and ends on cur itself, so with n=4 and cur=2 the order is 3,
      // 0, 1, 2.
      for (int t = 1; t <= n; ++t) {
        int i = (cur + t) % n;
        const MenuItem& it = items[static_cast<std::size_t>(i)];
        if (it.enabled && first_letter(it.label) == want) {
          cur = i;
          result = {cur + 1, k};
          break;
        }
      }
      // An unmatched letter leaves choice 0, and the menu stays open.
      if (result.choice) break;
    }
  }
  draw();
  scr.show_cursor(cursor_was);
  return result;
}

}  // namespace ui
