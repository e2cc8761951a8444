#include "ui/menu_tree.h"

#include "ui/dialogs.h"
#include "ui/mainmenu.h"
#include "ui/menu_layout.h"
#include "ui/named_values.h"
#include "ui/session.h"
#include "xbase/strings.h"

namespace ui::tree {

int drop_down(int level, char left, char right, const std::vector<Item>& items, int first) {
  const char* position = level == 2 ? "MENU1" : "MENU2";
  if (first > 0) set_named_int(position, first);
  int last = 0;
  for (;;) {
    std::vector<MenuRow>& rows = MTOMB();
    rows.clear();
    for (const Item& it : items) rows.push_back({it.label, it.enabled, it.message});
    int choice = named_int(position, 1);
    TMENUZ(level, choice, left, right);
    set_named_int(position, choice);
    if (choice < 1 || choice > static_cast<int>(items.size())) break;
    last = choice;
    const Item& it = items[static_cast<std::size_t>(choice - 1)];
    if (!it.action) break;
    const After after = it.action();
    console().screen().restore(saved_screen(level));
    if (after == After::Leave) break;
  }
  return last;
}

std::function<After()> call(std::string name) {
  return [name] {
    run_operation(name);
    return After::Stay;
  };
}

std::function<After()> call_with(std::string name, std::string arg) {
  return [name, arg] {
    set_named_text("OPARG", arg);
    run_operation(name);
    return After::Stay;
  };
}

std::optional<bool> ask(std::string_view name) {
  if (!has_operation(name)) {
    run_operation(name);  // says it is not available yet
    return std::nullopt;
  }
  return run_operation(name);
}

std::optional<std::string> ask_name(int column, std::string_view prompt, int length) {
  for (;;) {
    bool escaped = false;
    const std::string typed = ACCEPTAT(29, column, length, prompt, "", &escaped);
    if (escaped) return std::nullopt;
    std::string name(xbase::alltrim(typed));
    if (!name.empty()) return name;
  }
}

std::optional<bool> seek_employee(const std::string& name) {
  set_named_text("KERESNEV", name);
  return ask("NEVKERES");
}

QueuedKeysAside::QueuedKeysAside() {
  term::Keyboard& kb = console().keyboard();
  for (term::Key k = kb.pop(); k != term::K_NONE; k = kb.pop()) keys_.push_back(k);
}

QueuedKeysAside::~QueuedKeysAside() {
  term::Keyboard& kb = console().keyboard();
  for (term::Key k : keys_) kb.stuff(k);
}

HotKey::HotKey(term::Key key, std::string operation) : key_(key) {
  term::Keyboard& kb = console().keyboard();
  if (const auto* h = kb.binding(key)) previous_ = *h;
  kb.bind(key, [operation](term::Key) { run_operation(operation); });
}

HotKey::~HotKey() {
  term::Keyboard& kb = console().keyboard();
  if (previous_)
    kb.bind(key_, previous_);
  else
    kb.unbind(key_);
}

}  // namespace ui::tree
