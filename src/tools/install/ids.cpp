#include "tools/install/ids.h"

#include <cstdio>

#include "employee/check_digits.h"
#include "xbase/date.h"

namespace install {

namespace {

std::string digits(long v, int n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*ld", n, v);
  return buf;
}

using employee::all_digits;
using employee::bank_block_check;
using employee::tax_id_remainder;
using employee::taj_check_digit;

int d(const std::string& s, std::size_t i) { return employee::digit_at(s, i); }

}  // namespace

std::string tax_number(int y, int m, int dd, int serial) {
  long days = xbase::make_date(y, m, dd) - xbase::make_date(1867, 1, 1);
  for (int k = 0; k < 1000; ++k) {
    std::string s = "8" + digits(days, 5) + digits((serial + k) % 1000, 3);
    const int r = tax_id_remainder(s);
    if (r != 10) return s + static_cast<char>('0' + r);
  }
  return "";
}

std::string taj_number(long base) {
  std::string s = digits(base % 100000000, 8);
  return s + static_cast<char>('0' + taj_check_digit(s));
}

std::string bank_account16(long bank7, long serial7) {
  std::string s = digits(bank7 % 10000000, 7);
  s += static_cast<char>('0' + bank_block_check(s, 0, 6));
  s += digits(serial7 % 10000000, 7);
  s += static_cast<char>('0' + bank_block_check(s, 8, 14));
  return s;
}

std::string company_tax_number(long base7, int vat, int county) {
  std::string s = digits(base7 % 10000000, 7);
  s += static_cast<char>('0' + bank_block_check(s, 0, 6));
  return s + digits(vat, 1) + digits(county, 2);
}

std::string personal_number(bool woman, int y, int m, int dd, int serial) {
  bool new_century = y >= 2000;
  char first = static_cast<char>('0' + (new_century ? 3 : 1) + (woman ? 1 : 0));
  std::string date = digits(y % 100, 2) + digits(m, 2) + digits(dd, 2);
  bool reversed = y >= 1997;
  for (int k = 0; k < 1000; ++k) {
    std::string s = std::string(1, first) + date + digits((serial + k) % 1000, 3);
    int sum = 0;
    for (std::size_t i = 0; i < 10; ++i) sum += d(s, i) * static_cast<int>(reversed ? 10 - i : i + 1);
    if (sum % 11 != 10) return s + static_cast<char>('0' + sum % 11);
  }
  return "";
}

bool tax_number_valid(const std::string& s) {
  if (s.size() != 10 || !all_digits(s) || s[0] != '8') return false;
  const int r = tax_id_remainder(s);
  return r != 10 && r == d(s, 9);
}

bool taj_valid(const std::string& s) {
  if (s.size() != 9 || !all_digits(s)) return false;
  return taj_check_digit(s) == d(s, 8);
}

bool bank_account_valid(const std::string& s) {
  if ((s.size() != 16 && s.size() != 24) || !all_digits(s)) return false;
  return bank_block_check(s, 0, 6) == d(s, 7) && bank_block_check(s, 8, s.size() - 2) == d(s, s.size() - 1);
}

}  // namespace install
