#include "codes/calendar.h"

#include "xbase/date.h"

namespace codes {

constexpr int kFirstEasterYear = 1991;
constexpr int kLastEasterYear = 2030;

std::int32_t easter_sunday(int year) {
  if (year < kFirstEasterYear || year > kLastEasterYear) return 0;
  // Gregorian computus (anonymous algorithm).
  const int a = year % 19, b = year / 100, c = year % 100, d = b / 4, e = b % 4;
  const int f = (b + 8) / 25, g = (b - f + 1) / 3, h = (19 * a + b - d - g + 15) % 30;
  const int i = c / 4, k = c % 4, l = (32 + 2 * e + 2 * i - h - k) % 7;
  const int m = (a + 11 * h + 22 * l) / 451;
  const int month = (h + l - 7 * m + 114) / 31, dayno = (h + l - 7 * m + 114) % 31 + 1;
  return xbase::make_date(year, month, dayno);
}

bool UNNEP(std::int32_t day) {
  if (day == 0) return false;
  if (xbase::dow(day) == 1) return true;  // Sunday
  const xbase::Ymd ymd = xbase::split_date(day);
  struct Md {
    int m, d;
  };
  // 1 November is a statutory holiday as well as the traditional list.
  constexpr Md kFixed[] = {{1, 1}, {3, 15}, {5, 1}, {8, 20}, {10, 23}, {11, 1}, {12, 25}, {12, 26}};
  for (const Md& f : kFixed)
    if (ymd.m == f.m && ymd.d == f.d) return true;
  const std::int32_t easter = easter_sunday(ymd.y);
  if (easter == 0) return false;
  return day == easter - 2 || day == easter + 1 || day == easter + 50;
}

double BANKNAP(std::int32_t day, long n) {
  long s = 0;
  // The bound grows with s; a holiday run is short, so this ends.
  for (long i = 0; i <= n + s; ++i) {
    const std::int32_t d = day + static_cast<std::int32_t>(i);
    if (UNNEP(d) || xbase::dow(d) == 7) ++s;
  }
  return static_cast<double>(n + s);
}

}  // namespace codes
