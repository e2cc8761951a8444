// Reading and setting the run's named values from the screens, with a
// default for a name the start-up has not set (so that a screen can run
// before, or without, a full start).
#pragma once

#include <string>
#include <string_view>

namespace ui {

// The text of a named value; `fallback` when it is missing or not a text.
std::string named_text(std::string_view name, std::string_view fallback = {});
// A logical named value; `fallback` when it is missing or not logical.
bool named_flag(std::string_view name, bool fallback = false);
// A numeric named value as an int; `fallback` when missing or not a number.
int named_int(std::string_view name, int fallback = 0);

void set_named_text(std::string_view name, std::string_view value);
void set_named_flag(std::string_view name, bool value);
void set_named_int(std::string_view name, int value);

// A colour named value (SZINK, SZINM1 ...). When the colours have not been
// filled yet, SZINEK fills them first.
std::string named_colour(std::string_view name);

}  // namespace ui
