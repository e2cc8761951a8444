/*
 * Holds the run's console as one process-wide pointer, and a registry that maps upper-cased
 * operation names to callables. console() ends the program if no console has been set.
 * run_operation looks the name up and runs the callable; when nothing usable is registered it
 * shows a message box on that console and returns false.
 */
#include "ui/session.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "ui/message_box.h"
#include "xbase/codepage.h"
#include "xbase/strings.h"

namespace ui {

namespace {
// Not owned here; set_console only stores the pointer, so the caller keeps the object alive.
term::Console* g_console = nullptr;

// The map is a function-local static, so it is built on first use and registrations made during
// other static initialisation still find it.
std::map<std::string, Operation>& operations() {
  static std::map<std::string, Operation> ops;
  return ops;
}
}  // namespace

void set_console(term::Console* c) { g_console = c; }

bool has_console() { return g_console != nullptr; }

term::Console& console() {
  if (!g_console) {
    std::fputs("ber: internal error: the console is used before it is set up\n", stderr);
    std::abort();
  }
  return *g_console;
}

// The key is upper-cased both here and in the lookups, which makes names case-insensitive;
// operator[] lets a second registration overwrite the first.
void register_operation(std::string_view name, Operation op) { operations()[xbase::upper(name)] = std::move(op); }

bool has_operation(std::string_view name) { return operations().count(xbase::upper(name)) != 0; }

bool run_operation(std::string_view name) {
  auto it = operations().find(xbase::upper(name));
  // An empty std::function still counts for has_operation, but here it falls through to the
  // message box just like a missing name.
  if (it != operations().end() && it->second) return it->second();
  using namespace xbase::literals;
  // The second line of the box is the requested name, as the caller wrote it.
  message_box(console(), {std::string("Ez a funkció még nem érhető el."_852), std::string(name)});
  return false;
}

}  // namespace ui
