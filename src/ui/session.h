// The run's console and the operations the menus start.
//
// The dialogue primitives of the program (messages, choice questions, the
// menus) are called from everywhere without a console argument, as they
// always have been; they use the console the program's start sets here.
// The menu tree names each operation by its traditional entry routine
// ("RENDSZFEL", "KARBAN"); the subsystem that builds it registers it, and an
// item whose operation is not built yet says so on screen.
#pragma once

#include <functional>
#include <string_view>

#include "term/console.h"

namespace ui {

// Set once by the program's start (or by a test); the console must outlive
// its use. nullptr clears it.
void set_console(term::Console* c);
// The run's console. Calling it before set_console is a programming error:
// it ends the program with a message on standard error.
term::Console& console();
bool has_console();

// An operation returns false when it could not do its job (a table that
// would not open), so that the menu stays where it is.
using Operation = std::function<bool()>;

// Registers the entry routine of a menu item under its name (case-insensitive);
// a second registration replaces the first.
void register_operation(std::string_view name, Operation op);
bool has_operation(std::string_view name);
// Runs the operation and returns its result; when none is registered under
// the name, shows a box saying in Hungarian that the function is not
// available yet, waits for a key and returns false.
bool run_operation(std::string_view name);

}  // namespace ui
