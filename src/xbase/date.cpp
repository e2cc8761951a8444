/*
 * Converts between day numbers (Julian day numbers) and year, month and day, using integer
 * arithmetic. It also formats and parses the "yyyy.mm.dd" and "yyyymmdd" text forms. make_date and
 * split_date are the core: every parser checks its fields through make_date, which returns 0 for
 * invalid input. Every formatter treats a day of 0 or below as the empty date.
 */
#include "xbase/date.h"

#include <cstdio>
#include <ctime>

namespace xbase {

namespace {
// Gregorian rule: 1900 is not a leap year, 2000 is.
bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
}  // namespace

int days_in_month(int y, int m) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // An out-of-range month has 0 days, so valid_ymd rejects it.
  if (m < 1 || m > 12) return 0;
  return m == 2 && leap(y) ? 29 : kDays[m - 1];
}

bool valid_ymd(int y, int m, int d) { return y >= 1 && y <= 9999 && d >= 1 && d <= days_in_month(y, m); }

std::int32_t make_date(int y, int m, int d) {
  if (!valid_ymd(y, m, d)) return 0;
  // Julian day number of a Gregorian date.
  int a = (14 - m) / 12;
  int yy = y + 4800 - a;
  int mm = m + 12 * a - 3;
  // All divisions are integer divisions; a is 1 for January and February, which counts those
  // months at the end of the previous year.
  return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

Ymd split_date(std::int32_t day) {
  // Zero or negative days give the all-zero Ymd, matching the empty date.
  if (day <= 0) return {};
  int a = day + 32044;
  int b = (4 * a + 3) / 146097;
  int c = a - 146097 * b / 4;
  int d = (4 * c + 3) / 1461;
  int e = c - 1461 * d / 4;
  int m = (5 * e + 2) / 153;
  Ymd r;
  r.d = e - (153 * m + 2) / 5 + 1;
  r.m = m + 3 - 12 * (m / 10);
  r.y = 100 * b + d - 4800 + m / 10;
  return r;
}

std::int32_t today() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  // localtime_r is the POSIX re-entrant form, which writes into the local tm.
  localtime_r(&t, &tm);
  return make_date(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

std::string dtoc(std::int32_t day) {
  if (day <= 0) return "    .  .  ";
  Ymd v = split_date(day);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d.%02d.%02d", v.y, v.m, v.d);
  return buf;
}

std::int32_t ctod(std::string_view s) {
  int part[3] = {0, 0, 0};
  int digits[3] = {0, 0, 0};
  int k = 0;
  bool in_digits = false;
  for (char c : s) {
    if (c >= '0' && c <= '9') {
      // A digit that starts a fourth group makes the whole text invalid.
      if (k >= 3) return 0;
      // Digits past the sixth in a group are counted but not added, so the int cannot overflow;
      // such a group then fails make_date's range checks.
      if (digits[k] < 6) part[k] = part[k] * 10 + (c - '0');
      ++digits[k];
      in_digits = true;
    } else if (in_digits) {
      ++k;
      in_digits = false;
    }
  }
  // Blank text or text with fewer than three digit groups gives the empty date.
  if (digits[0] == 0 || digits[1] == 0 || digits[2] == 0) return 0;
  int y = part[0];
  // A one- or two-digit year is placed in the 1900s: 99 becomes 1999 and 5 becomes 1905.
  if (digits[0] <= 2) y += 1900;
  return make_date(y, part[1], part[2]);
}

std::string dtos(std::int32_t day) {
  if (day <= 0) return "        ";
  Ymd v = split_date(day);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", v.y, v.m, v.d);
  return buf;
}

std::int32_t stod(std::string_view s) {
  // Only the first eight characters are read, and each must be a digit; anything after them is
  // ignored.
  if (s.size() < 8) return 0;
  int n[8];
  for (int i = 0; i < 8; ++i) {
    if (s[i] < '0' || s[i] > '9') return 0;
    n[i] = s[i] - '0';
  }
  return make_date(n[0] * 1000 + n[1] * 100 + n[2] * 10 + n[3], n[4] * 10 + n[5], n[6] * 10 + n[7]);
}

int dow(std::int32_t day) {
  if (day <= 0) return 0;
  // Julian day 0 was a Monday; Sunday is 1.
  return static_cast<int>((day + 1) % 7) + 1;
}

}  // namespace xbase
