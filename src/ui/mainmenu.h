// The menus: the top menu, the drop-down menus and the complete main menu
// tree of the program, with each item enabled by the run's switches and
// rights and starting its operation by name (ui/session.h).
#pragma once

#include <string>
#include <vector>

namespace ui {

struct MenuRow {
  std::string label;    // code page 852, shown unchanged
  bool enabled = true;
  std::string message;  // centred on row 29 while highlighted
};

// The menu item table MTOMB of the current level.
std::vector<MenuRow>& MTOMB();

// The top menu from MTOMB; uses and sets MENU0 (0 on Esc).
int HMENUZ();
// A drop-down menu of MTOMB at level 2 or 3; `choice` is the default item
// on entry and the chosen row (0 on Esc) on return. `left`/`right`: 'N'
// nothing, 'V' close as Esc, 'B'/'J' close and open the neighbouring top
// menu item.
void TMENUZ(int level, int& choice, char left, char right);
// The same with up to nine label/message pairs, all enabled.
void MENUZ(int level, int& choice, char left, char right, const std::vector<std::pair<std::string, std::string>>& items);

// The main menu loop: returns when "Vége" (or Esc on the top menu) is chosen.
void MAINMENU();

}  // namespace ui
