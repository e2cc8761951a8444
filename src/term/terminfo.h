// The one question the console asks the terminal database. Kept apart
// because <term.h> declares a `struct term` that clashes with our namespace.
#pragma once

namespace terminfo {

// The number of colours of the terminal named by TERM; -1 when the terminal
// type is unknown.
int colours();

}  // namespace terminfo
