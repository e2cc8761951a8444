// Dates are day numbers (the Julian day number, so that date - date counts
// days); 0 is the empty date. They display as "yyyy.mm.dd".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace xbase {

struct Ymd {
  int y = 0, m = 0, d = 0;
};

bool valid_ymd(int y, int m, int d);
int days_in_month(int y, int m);
// 0 when the date is not valid.
std::int32_t make_date(int y, int m, int d);
Ymd split_date(std::int32_t day);  // {0,0,0} for the empty date
std::int32_t today();

// "yyyy.mm.dd"; the empty date is "    .  .  ".
std::string dtoc(std::int32_t day);
// Reads the three digit groups of "yyyy.mm.dd" (any separator); a two-digit
// year means 19yy. Blank or invalid text gives the empty date.
std::int32_t ctod(std::string_view s);
// "yyyymmdd"; the empty date is eight blanks.
std::string dtos(std::int32_t day);
std::int32_t stod(std::string_view s);
// 1 = Sunday ... 7 = Saturday; 0 for the empty date.
int dow(std::int32_t day);

}  // namespace xbase
