// The run's hot keys: the clipboard keys from the start, and after the
// start screen PgUp/PgDn (confirm a form), Ctrl+F3 (elapsed days), Ctrl+F9
// (the usage log) and, in network mode, Ctrl+F10 (who is in).
#pragma once

#include <cstdint>
#include <string>

namespace app {

void set_clipboard_keys();
void set_run_hot_keys(bool network);

// The program's own clipboard.
const std::string& clipboard();

// Days from `from` to `to`, both counted.
long elapsed_days(std::int32_t from, std::int32_t to);

}  // namespace app
