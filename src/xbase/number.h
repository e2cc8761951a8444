// Numbers as the system has always computed and shown them.
#pragma once

#include <string>
#include <string_view>

#include "xbase/value.h"

namespace xbase {

// Rounds half away from zero on the decimal value a person would write down:
// the double is first normalised to 15 significant digits, so that
// 1024.36 * 12.5 (12804.499999...) rounds to 12805 and 2.675 to 2.68.
// A negative n rounds to tens, hundreds ...
double round_half_away(double x, int n);

// JARSZ(base, rate): base x rate / 100 rounded to whole forints.
inline double jarsz(double base, double rate) { return round_half_away(base * rate * 0.01, 0); }

// STR(x, width, dec): right-aligned, rounded to dec decimals; a value that
// does not fit shows `width` asterisks.
std::string str(double x, int width, int dec);
// STR(x) without a width: the value's own width, or 10 digits (20 for ten
// digits and more) plus its decimals.
std::string str(const Value& v);
int default_width(const Value& v);

// VAL(): the number a text begins with (leading blanks and a sign allowed);
// its decimals are the digits written after the point.
Value val(std::string_view s);

}  // namespace xbase
