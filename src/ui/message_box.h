// A boxed message in the middle of the screen that waits for a key or a
// click; the screen under it comes back afterwards.
#pragma once
#include <string>
#include <vector>

#include "term/console.h"

namespace ui {

// Returns the key that closed the box.
term::Key message_box(term::Console& console, const std::vector<std::string>& lines,
                      term::Attr attr = term::make_attr(15, 4));

}  // namespace ui
