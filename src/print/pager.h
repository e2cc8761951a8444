// The program's own viewer of print files: the pages as text on the
// console, scrolled with the arrows, PgUp/PgDn, Home/End, sideways with
// Left/Right for condensed lists wider than the screen; Esc leaves.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "term/console.h"

namespace print {

// The print file as screen lines (code page 852): control strings dropped,
// overstruck characters showing the last one struck, a separator line
// before each page after the first, trailing blank lines of a page dropped.
std::vector<std::string> text_lines(std::string_view print_bytes);

// Shows the lines until Esc; the screen is restored afterwards. `title`
// (code page 852) goes on the bottom line.
void page_through(term::Console& con, const std::vector<std::string>& lines, std::string_view title);

}  // namespace print
