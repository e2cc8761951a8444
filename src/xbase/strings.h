// Text functions on code page 852 bytes. Positions are 1-based as in xBase;
// out-of-range arguments give what xBase gives (an empty text, 0), never an
// error.
#pragma once

#include <string>
#include <string_view>

namespace xbase {

std::string upper(std::string_view s);
std::string lower(std::string_view s);
std::string_view rtrim(std::string_view s);  // TRIM, RTRIM: trailing blanks
std::string_view ltrim(std::string_view s);  // leading blanks
std::string_view alltrim(std::string_view s);
std::string padr(std::string_view s, long n, char fill = ' ');
std::string padl(std::string_view s, long n, char fill = ' ');
std::string padc(std::string_view s, long n, char fill = ' ');
std::string_view left(std::string_view s, long n);
std::string_view right(std::string_view s, long n);
// SUBSTR(s, start[, count]); a negative start counts from the end.
std::string_view substr(std::string_view s, long start, long count = -1);
long at(std::string_view needle, std::string_view hay);   // 0 when absent
long rat(std::string_view needle, std::string_view hay);  // last occurrence
std::string replicate(std::string_view s, long n);
// STRTRAN(s, from[, to[, start[, count]]]): start is the first occurrence
// replaced (1-based), count how many; count < 0 means all.
std::string strtran(std::string_view s, std::string_view from, std::string_view to, long start = 1,
                    long count = -1);
// STUFF(s, start, del, ins)
std::string stuff(std::string_view s, long start, long del, std::string_view ins);

// Largest text a function builds (REPLICATE, SPACE, PADR ...); beyond it is a
// bound error rather than memory exhaustion.
inline constexpr long kMaxTextLength = 1L << 24;

}  // namespace xbase
