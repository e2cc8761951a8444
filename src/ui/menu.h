// Menus of prompts (MENU TO): items at screen positions, one highlighted,
// with an optional message per item on the message line. Arrow keys move
// (wrapping around at the ends when wrap is on), the first letter of a
// label chooses its item, Enter or a left click on an item chooses, Esc or a
// right click leaves. Disabled items are shown dimmed and are skipped.
// Keys bound to hot keys run their handlers; keys listed in exit_keys end
// the menu (a drop-down menu closes on Left/Right this way).
#pragma once
#include <string>
#include <vector>

#include "term/console.h"

namespace ui {

struct MenuItem {
  int row = 0;
  int col = 0;
  std::string label;    // code page 852
  std::string message;  // shown on the message line while highlighted
  bool enabled = true;
};

struct MenuOptions {
  term::ColorSet colors;  // standard: items; enhanced: the highlighted one
  int message_row = 29;   // -1: no message line
  bool message_center = true;
  bool wrap = true;
  bool vertical_arrows = true;    // Up/Down move
  bool horizontal_arrows = true;  // Left/Right move
  bool mouse = true;
  // Clicks outside this rectangle are ignored (top, left, bottom, right);
  // all -1: anywhere.
  int mouse_top = -1, mouse_left = -1, mouse_bottom = -1, mouse_right = -1;
  std::vector<term::Key> exit_keys;
};

struct MenuResult {
  int choice = 0;  // 1-based item number; 0 when left without a choice
  term::Key key = term::K_NONE;  // the key that ended the menu
};

// Draws the items and reads the choice. `start` (1-based) is the item
// highlighted first, counted among all items; a disabled or out-of-range
// start falls to the first enabled item. With no enabled item at all the
// menu returns at once, as if Esc had been pressed.
MenuResult run_menu(term::Console& console, const std::vector<MenuItem>& items, int start,
                    const MenuOptions& options);

// The colour of a disabled item: the standard pair without its bright
// foreground ("+g/n" becomes "g/n").
term::Attr dimmed(term::Attr standard);

}  // namespace ui
