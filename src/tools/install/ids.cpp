#include "tools/install/ids.h"

#include <cstdio>

#include "xbase/date.h"

namespace install {

namespace {

std::string digits(long v, int n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*ld", n, v);
  return buf;
}

int d(const std::string& s, std::size_t i) { return s[i] - '0'; }

bool all_digits(const std::string& s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return !s.empty();
}

// The check digit of a bank account block: digits `from`..`to` (0-based,
// inclusive) weighted 9, 7, 3, 1 repeating.
int block_check(const std::string& s, std::size_t from, std::size_t to) {
  static const int w[] = {9, 7, 3, 1};
  int sum = 0;
  for (std::size_t i = from; i <= to; ++i) sum += d(s, i) * w[(i - from) % 4];
  return (10 - sum % 10) % 10;
}

}  // namespace

std::string tax_number(int y, int m, int dd, int serial) {
  long days = xbase::make_date(y, m, dd) - xbase::make_date(1867, 1, 1);
  for (int k = 0; k < 1000; ++k) {
    std::string s = "8" + digits(days, 5) + digits((serial + k) % 1000, 3);
    int sum = 0;
    for (std::size_t i = 0; i < 9; ++i) sum += static_cast<int>(i + 1) * d(s, i);
    if (sum % 11 != 10) return s + static_cast<char>('0' + sum % 11);
  }
  return "";
}

std::string taj_number(long base) {
  std::string s = digits(base % 100000000, 8);
  int sum = 0;
  for (std::size_t i = 0; i < 8; ++i) sum += d(s, i) * (i % 2 == 0 ? 3 : 7);
  return s + static_cast<char>('0' + sum % 10);
}

std::string bank_account16(long bank7, long serial7) {
  std::string s = digits(bank7 % 10000000, 7);
  s += static_cast<char>('0' + block_check(s, 0, 6));
  s += digits(serial7 % 10000000, 7);
  s += static_cast<char>('0' + block_check(s, 8, 14));
  return s;
}

std::string company_tax_number(long base7, int vat, int county) {
  std::string s = digits(base7 % 10000000, 7);
  s += static_cast<char>('0' + block_check(s, 0, 6));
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
  int sum = 0;
  for (std::size_t i = 0; i < 9; ++i) sum += static_cast<int>(i + 1) * d(s, i);
  return sum % 11 != 10 && sum % 11 == d(s, 9);
}

bool taj_valid(const std::string& s) {
  if (s.size() != 9 || !all_digits(s)) return false;
  int sum = 0;
  for (std::size_t i = 0; i < 8; ++i) sum += d(s, i) * (i % 2 == 0 ? 3 : 7);
  return sum % 10 == d(s, 8);
}

bool bank_account_valid(const std::string& s) {
  if ((s.size() != 16 && s.size() != 24) || !all_digits(s)) return false;
  return block_check(s, 0, 6) == d(s, 7) && block_check(s, 8, s.size() - 2) == d(s, s.size() - 1);
}

}  // namespace install
