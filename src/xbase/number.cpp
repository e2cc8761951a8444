#include "xbase/number.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace xbase {

namespace {

const double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10,
                         1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20};

double pow10i(int n) {
  if (n >= 0 && n <= 20) return kPow10[n];
  return std::pow(10.0, n);
}

// Decimal rounding of the 15-significant-digit form of x.
double round_decimal(double x, int n) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.14e", x);  // d.dddddddddddddde±XX: 15 digits
  bool neg = buf[0] == '-';
  const char* p = buf + (neg ? 1 : 0);
  char digits[16];
  int nd = 0;
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') digits[nd++] = *p;
  int exp10 = std::atoi(p + 1);
  // The value is 0.d1d2...d15 x 10^(exp10+1); keep digits up to 10^-n.
  int keep = exp10 + 1 + n;  // number of leading digits kept
  if (keep >= nd) return x;  // nothing to round away
  if (keep < 0) return neg ? -0.0 : 0.0;
  bool up = digits[keep] >= '5';
  // Integer made of the kept digits, then scaled.
  double m = 0;
  for (int i = 0; i < keep; ++i) m = m * 10 + (digits[i] - '0');
  if (up) m += 1;
  double r = n >= 0 ? m / pow10i(n) : m * pow10i(-n);
  // m / 10^n is the nearest double to the decimal result.
  return neg ? -r : r;
}

}  // namespace

double round_half_away(double x, int n) {
  if (!std::isfinite(x) || x == 0) return x;
  if (n > 15) return x;
  if (n < -20) return 0;
  double scale = pow10i(n < 0 ? -n : n);
  double y = n >= 0 ? x * scale : x / scale;
  double ay = std::fabs(y);
  if (ay < 1e15) {
    double fl = std::floor(ay);
    double frac = ay - fl;
    // Far from a half: the binary error cannot change the outcome.
    if (std::fabs(frac - 0.5) > 1e-6 * (1 + ay * 1e-9)) {
      double r = frac > 0.5 ? fl + 1 : fl;
      if (y < 0) r = -r;
      return n >= 0 ? r / scale : r * scale;
    }
  } else if (n >= 0) {
    return x;  // beyond 15 digits there is nothing left to round
  }
  return round_decimal(x, n);
}

std::string str(double x, int width, int dec) {
  if (width <= 0) width = 10;
  if (width > 255) width = 255;
  if (dec < 0) dec = 0;
  if (dec > 0 && dec > width - 2) dec = width > 2 ? width - 2 : 0;
  double r = round_half_away(x, dec);
  if (r == 0) r = 0;  // no "-0"
  char buf[400];
  int n = std::snprintf(buf, sizeof buf, "%.*f", dec, r);
  if (n < 0 || n > width || !std::isfinite(r)) return std::string(static_cast<std::size_t>(width), '*');
  return std::string(static_cast<std::size_t>(width - n), ' ') + buf;
}

int default_width(const Value& v) {
  if (v.width > 0) return v.width;
  int w = std::fabs(v.num) >= 1e10 ? 20 : 10;
  if (v.dec > 0) w += v.dec + 1;
  return w;
}

std::string str(const Value& v) { return str(v.num, default_width(v), v.dec); }

Value val(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  std::string buf;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) buf.push_back(s[i++]);
  int int_digits = 0, dec = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    buf.push_back(s[i++]);
    ++int_digits;
  }
  if (i < s.size() && s[i] == '.') {
    buf.push_back(s[i++]);
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      buf.push_back(s[i++]);
      ++dec;
    }
  }
  double n = 0;
  if (int_digits + dec > 0) n = std::strtod(buf.c_str(), nullptr);
  if (n == 0) n = 0;
  return Value::number(n, dec);
}

}  // namespace xbase
