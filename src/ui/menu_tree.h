// The building blocks of the main menu tree: a drop-down menu as a list of
// items with their actions, run until its back item or Esc, and the small
// steps the tree itself takes between the operations (row-29 inputs,
// arguments for operations, hot keys held while a menu is shown).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "term/keys.h"

namespace ui::tree {

// What the menu does after an item's action: stay and offer it again, or
// close (as its back item does).
enum class After { Stay, Leave };

struct Item {
  std::string label;  // code page 852
  std::string message;
  bool enabled = true;
  std::function<After()> action;  // empty: the back item
};

// Runs a drop-down menu at level 2 (position MENU1) or 3 (MENU2) until its
// back item, Esc, an arrow that closes it, or an action that says Leave.
// The screen saved after each choice (SC2, SC3) comes back after each
// action. `first` > 0 is the item highlighted at the first opening.
// Returns the row of the last item chosen (0: none).
int drop_down(int level, char left, char right, const std::vector<Item>& items, int first = 0);

// An action that starts the operation of that name and stays.
std::function<After()> call(std::string name);
// The same after setting the named value OPARG, the argument of the
// operations that traditionally took one ("levon", "idoker", "Havi" ...).
std::function<After()> call_with(std::string name, std::string arg);
// Starts an operation whose answer steers the menu: its result, or nullopt
// (after the "not available yet" box) when nobody registered it.
std::optional<bool> ask(std::string_view name);

// Asks on row 29 for a name (at `column`, after `prompt`) until one is
// typed; nullopt on Esc. Returns it trimmed.
std::optional<std::string> ask_name(int column, std::string_view prompt, int length);
// Seeks the employee of that name (NEVKERES, by the Hungarian sort key of
// KERESNEV) and makes it current; false when not found.
std::optional<bool> seek_employee(const std::string& name);

// Binds a key to an operation while it lives; the key's previous binding
// comes back afterwards.
class HotKey {
 public:
  HotKey(term::Key key, std::string operation);
  ~HotKey();
  HotKey(const HotKey&) = delete;
  HotKey& operator=(const HotKey&) = delete;

 private:
  term::Key key_;
  std::function<void(term::Key)> previous_;
};

// Keeps the keys waiting in the keyboard queue out of it while it lives:
// the Left/Right and Enter a drop-down left for the top menu must not
// answer a message shown while the menu's tables are closed.
class QueuedKeysAside {
 public:
  QueuedKeysAside();
  ~QueuedKeysAside();
  QueuedKeysAside(const QueuedKeysAside&) = delete;
  QueuedKeysAside& operator=(const QueuedKeysAside&) = delete;

 private:
  std::vector<term::Key> keys_;
};

// The first-level menus under the top menu.
void master_data_menu();    // " Törzsadatok "
void adhoc_menu();          // " Eseti "
void benefits_menu();       // " EB "
void time_frame_menu();     // " Időkeret "
void payroll_menu();        // " Bérelszámolás "
void reports_menu();        // " Kimutatások "
void other_menu();          // " Egyéb "

}  // namespace ui::tree
