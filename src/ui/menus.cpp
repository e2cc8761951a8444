// The top menu and the drop-down menus of the main menu tree.
#include <algorithm>
#include <string>

#include "term/screen.h"
#include "ui/dialogs.h"
#include "ui/mainmenu.h"
#include "ui/menu.h"
#include "ui/menu_layout.h"
#include "ui/named_values.h"
#include "ui/session.h"
#include "xbase/codepage.h"

namespace ui {

using namespace term;
using namespace xbase::literals;

MenuLayout& menu_layout() {
  static MenuLayout layout;
  return layout;
}

term::SavedRegion& saved_screen(int level) {
  return menu_layout().saved[static_cast<std::size_t>(std::clamp(level, 1, 3))];
}

std::vector<MenuRow>& MTOMB() {
  static std::vector<MenuRow> rows;
  return rows;
}

namespace {

constexpr int kTopRow = 2;

ColorSet colours_of(std::string_view name) { return parse_colors(named_colour(name)); }

// The column of the top item MENU0 (MEO), for placing its drop-down.
int top_item_column() {
  const int menu0 = std::clamp(named_int("MENU0", 1), 1, 8);
  return menu_layout().meo[static_cast<std::size_t>(menu0)];
}

// What Left and Right do in a drop-down: 'N' nothing, 'V' close it as Esc
// does, anything else close it and open the neighbouring top item's menu.
// The neighbour is opened by the top menu itself: the arrow and an Enter
// wait in the keyboard queue for it once the drop-down is closed.
void add_arrow_exits(MenuOptions& o, char left, char right) {
  o.horizontal_arrows = false;
  if (left != 'N') o.exit_keys.push_back(K_LEFT);
  if (right != 'N') o.exit_keys.push_back(K_RIGHT);
}

int after_arrow_exit(const MenuResult& r, char left, char right) {
  if (r.key != K_LEFT && r.key != K_RIGHT) return r.choice;
  const char how = r.key == K_LEFT ? left : right;
  if (how != 'V') {
    Keyboard& kb = console().keyboard();
    kb.stuff(r.key);
    kb.stuff(K_ENTER);
  }
  return 0;
}

struct DropDownPlace {
  int ms, mo, msh;
};

// The box of a drop-down menu of `count` items, with its shadow; row 29
// is cleared.
void draw_drop_down_box(const DropDownPlace& p, int count, Attr colour) {
  Screen& scr = console().screen();
  scr.box(p.ms - 2, p.mo - 1, p.ms + 2 * count, p.mo + 1 + p.msh, std::string(frame_single()) + " ", colour);
  BOXSHADOW(p.ms - 2, p.mo - 1, p.ms + 2 * count, p.mo + 1 + p.msh);
  scr.fill(29, 0, 29, Screen::kCols - 1, ' ', make_attr(7, 0));
}

void remember(const DropDownPlace& p, int level) {
  MenuLayout& l = menu_layout();
  l.ms = p.ms;
  l.mo = p.mo;
  l.msh = p.msh;
  if (level == 2) {
    l.mo1 = p.mo;
    l.msh1 = p.msh;
  }
}

// Runs the drop-down whose box is drawn; returns the chosen row (0: none).
int read_drop_down(int level, const std::vector<MenuItem>& items, int choice, char left, char right,
                   const MenuOptions& base) {
  MenuOptions o = base;
  add_arrow_exits(o, left, right);
  const MenuResult r = run_menu(console(), items, choice, o);
  const int chosen = after_arrow_exit(r, left, right);
  saved_screen(level) = console().screen().save_all();
  return chosen;
}

std::vector<MenuItem> placed(const std::vector<MenuRow>& rows, const DropDownPlace& p) {
  std::vector<MenuItem> items;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    MenuItem it;
    it.row = p.ms + 2 * static_cast<int>(i);
    it.col = p.mo;
    it.label = rows[i].label;
    it.message = rows[i].message;
    it.enabled = rows[i].enabled;
    items.push_back(std::move(it));
  }
  return items;
}

}  // namespace

int HMENUZ() {
  Console& con = console();
  const ColorSet colours = colours_of("SZINM1");
  con.screen().fill(kTopRow, 1, kTopRow, Screen::kCols - 2, ' ', colours[ColorSlot::Standard]);
  const std::vector<MenuRow>& rows = MTOMB();
  std::vector<MenuItem> items;
  int col = 2;
  for (std::size_t n = 0; n < rows.size(); ++n) {
    if (n + 1 < menu_layout().meo.size()) menu_layout().meo[n + 1] = col;
    MenuItem it;
    it.row = kTopRow;
    it.col = col + 2;
    it.label = rows[n].label;
    it.message = rows[n].message;
    it.enabled = rows[n].enabled;
    col = it.col + static_cast<int>(it.label.size());
    items.push_back(std::move(it));
  }
  MenuOptions o;
  o.colors = colours;
  const MenuResult r = run_menu(con, items, named_int("MENU0", 1), o);
  con.keyboard().flush();
  set_named_int("MENU0", r.choice);
  return r.choice;
}

void TMENUZ(int level, int& choice, char left, char right) {
  const std::vector<MenuRow>& rows = MTOMB();
  const int mp = static_cast<int>(rows.size());
  const int msh = mp > 0 ? static_cast<int>(rows[0].label.size()) - 1 : 0;
  console().keyboard().flush();
  const ColorSet colours = colours_of(level == 2 ? "SZINM2" : "SZINM3");
  const MenuLayout& l = menu_layout();

  DropDownPlace p{0, 0, msh};
  if (level == 2) {
    p.ms = 5;
    p.mo = std::min(top_item_column() + 2, 95 - 6 - msh);
  } else {
    p.ms = std::max(23 - 2 * mp - 2, mp < 9 ? 6 : 5);
    if (named_int("MENU0", 1) <= 3 && 95 - l.mo1 - l.msh1 > msh)
      p.mo = l.mo1 + l.msh1 + 1;
    else
      p.mo = std::max(l.mo1 - msh - 1, 2);
  }
  remember(p, level);
  draw_drop_down_box(p, mp, colours[ColorSlot::Standard]);
  if (mp == 0 || rows[0].label.empty()) {
    choice = 0;
    return;
  }
  MenuOptions o;
  o.colors = colours;
  o.mouse_top = p.ms - 1;
  o.mouse_bottom = p.ms + 2 * mp;
  o.mouse_left = p.mo;
  o.mouse_right = p.mo + msh;
  choice = read_drop_down(level, placed(rows, p), choice, left, right, o);
}

void MENUZ(int level, int& choice, char left, char right,
           const std::vector<std::pair<std::string, std::string>>& items) {
  // The shown rows, and for each the number of its pair in `items`.
  std::vector<MenuRow> rows;
  std::vector<int> pair_of;
  for (std::size_t i = 0; i < items.size() && i < 9; ++i) {
    if (items[i].first.empty()) continue;
    rows.push_back({items[i].first, true, items[i].second});
    pair_of.push_back(static_cast<int>(i) + 1);
  }
  const int mp = static_cast<int>(rows.size());
  const int msh = mp > 0 ? static_cast<int>(rows[0].label.size()) - 1 : 0;
  console().keyboard().flush();
  const ColorSet colours = colours_of(level == 2 ? "SZINM2" : "SZINM3");
  const MenuLayout& l = menu_layout();

  DropDownPlace p{0, 0, msh};
  if (level == 2) {
    p.ms = 5;
    p.mo = std::min(top_item_column() + 2, 73 - msh);
  } else {
    p.ms = std::max(23 - 2 * mp - 2, 5);
    if (named_int("MENU0", 1) <= 3 && 79 - l.mo1 - l.msh1 > msh + 2)
      p.mo = l.mo1 + l.msh1 + 1;
    else
      p.mo = std::max(l.mo1 - msh - 1, 2);
  }
  remember(p, level);
  draw_drop_down_box(p, mp, colours[ColorSlot::Standard]);
  if (mp <= 1) {  // a single label is a title: only the box is shown
    choice = 0;
    return;
  }
  int start = 1;
  for (int i = 0; i < mp; ++i)
    if (pair_of[static_cast<std::size_t>(i)] == choice) start = i + 1;
  MenuOptions o;
  o.colors = colours;
  const int row = read_drop_down(level, placed(rows, p), start, left, right, o);
  choice = row > 0 ? pair_of[static_cast<std::size_t>(row - 1)] : 0;
}

}  // namespace ui
