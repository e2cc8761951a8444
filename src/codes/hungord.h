// The Hungarian sort key: every name index and name search orders by it.
#pragma once

#include <string>
#include <string_view>

#include "xbase/functions.h"

namespace codes {

// A key as long as the text: letters without regard to case, each accented
// vowel right after its base vowel (ö before ő, ü before ű), digits as
// themselves, everything else a blank; the trailing blanks stay blanks.
std::string HUNGORD(std::string_view text);

// Registers HUNGORD (and, as they come, the other functions of the code
// tables) with an expression function registry, so that index keys and
// `berctl eval` can call them.
void register_functions(xbase::Functions& f);

}  // namespace codes
