/*
 * Formats values through xBase PICTURE strings, as TRANSFORM does. parse_picture splits the text
 * into @-function flags and the template after the first blank. transform then dispatches on the
 * value's type: numbers go to the template or no-template formatter, text goes to the text
 * formatter, and dates and logicals get fixed forms. Numeric and text results pass through
 * apply_width, which cuts them to the @S width.
 */
#include "xbase/picture.h"

#include <cmath>
#include <cstdio>

#include "xbase/codepage.h"
#include "xbase/date.h"
#include "xbase/number.h"
#include "xbase/strings.h"

namespace xbase {

// Function letters run from the '@' to the first blank, case-folded, and that blank is skipped:
// "@ZE 999.99" sets zero_blank and european with template "999.99", and "@S20" leaves no template.
// Without a leading '@' the whole text is the template.
Picture parse_picture(std::string_view pic) {
  Picture p;
  std::size_t i = 0;
  if (!pic.empty() && pic[0] == '@') {
    i = 1;
    while (i < pic.size() && pic[i] != ' ') {
      char c = static_cast<char>(upper852(static_cast<unsigned char>(pic[i])));
      ++i;
      switch (c) {
        case 'Z': p.zero_blank = true; break;
        case 'E': p.european = true; break;
        case 'R': p.insert_literals = true; break;
        case 'K': p.clear_on_type = true; break;
        case '!': p.upper = true; break;
        case 'B': p.left_justify = true; break;
        case 'C': p.credit = true; break;
        case 'X': p.debit = true; break;
        case '(': p.parens = true; break;
        case 'S': {
          int n = 0;
          while (i < pic.size() && is_digit(static_cast<unsigned char>(pic[i]))) {
            if (n < 10000) n = n * 10 + (pic[i] - '0');
            ++i;
          }
          p.scroll_width = n;
          break;
        }
        default: break;  // unknown functions are ignored, as xBase does
      }
    }
    if (i < pic.size()) ++i;  // the blank between functions and template
  }
  p.tmpl.assign(pic.substr(i));
  return p;
}

// '9' and '#' are slots for every type, '*' and '$' only for numbers, and the letters only for
// non-numbers; anything else is a literal.
bool is_template_char(char c, Type t) {
  switch (c) {
    case '9':
    case '#': return true;
    case '*':
    case '$': return t == Type::Num;
    case 'A':
    case 'N':
    case 'X':
    case '!':
    case 'L':
    case 'Y': return t != Type::Num;
    default: return false;
  }
}

namespace {

std::string apply_width(std::string s, const Picture& p) {
  if (p.scroll_width > 0 && s.size() > static_cast<std::size_t>(p.scroll_width))
    s.resize(static_cast<std::size_t>(p.scroll_width));
  return s;
}

void swap_european(std::string& s, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to && i < s.size(); ++i) {
    if (s[i] == '.')
      s[i] = ',';
    else if (s[i] == ',')
      s[i] = '.';
  }
}

std::string number_without_template(const Value& v, const Picture& p) {
  std::string s = str(v);
  if (p.zero_blank && v.num == 0) return std::string(s.size(), ' ');
  if (p.european) swap_european(s, 0, s.size());
  // The sign is judged after rounding to the value's decimals, so -0.004 with two decimals gets
  // neither parentheses nor DB. Under @( the '(' replaces the minus in place and ')' is appended,
  // one character wider than STR's text.
  bool neg = v.num < 0 && round_half_away(v.num, v.dec) != 0;
  if (p.parens && neg) {
    std::size_t m = s.find('-');
    if (m != std::string::npos) s[m] = '(';
    s += ')';
  }
  if (p.credit && !neg) s += " CR";
  if (p.debit && neg) s += " DB";
  if (p.left_justify) {
    std::size_t n = s.size();
    s = std::string(ltrim(s));
    s.resize(n, ' ');
  }
  return s;
}

std::string number_with_template(const Value& v, const Picture& p) {
  const std::string& t = p.tmpl;
  std::size_t point = t.find('.');
  // Digit slots after the first '.' count as decimals and all others as integer places; commas and
  // other literals are not counted. The template "99,999.99" gives 5 integer and 2 decimal slots.
  int int_slots = 0, dec_slots = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '9' || t[i] == '#' || t[i] == '*' || t[i] == '$') {
      if (point != std::string::npos && i > point)
        ++dec_slots;
      else
        ++int_slots;
    }
  }
  if (p.zero_blank && v.num == 0) return std::string(t.size(), ' ');

  double r = round_half_away(v.num, dec_slots);
  bool neg = r < 0;
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.*f", dec_slots, std::fabs(r));
  std::string digits(buf);
  std::string int_part = digits.substr(0, digits.find('.'));
  std::string frac_part = dec_slots > 0 ? digits.substr(digits.find('.') + 1) : std::string();
  // A number below one shows "0." only when the template has room for it.
  if (int_part == "0" && int_slots == 0) int_part.clear();
  // Under @( the minus is drawn later as parentheses and needs no slot; otherwise it takes one
  // integer place.
  bool sign_inside = neg && !p.parens;
  std::size_t need = int_part.size() + (sign_inside ? 1 : 0);
  // 12345 in "999" needs 5 places against 3, and -123 needs 4, so both overflow.
  bool overflow = need > static_cast<std::size_t>(int_slots) || !std::isfinite(r);

  // '*' and '$' templates fill the unused leading places (cheque protection).
  char fill = t.find('*') != std::string::npos ? '*' : t.find('$') != std::string::npos ? '$' : ' ';
  std::string out(t.size(), ' ');
  std::size_t int_end = point == std::string::npos ? t.size() : point;
  if (overflow) {
    for (std::size_t i = 0; i < t.size(); ++i) {
      char c = t[i];
      // On overflow every digit slot and comma becomes '*', while other literals such as the point
      // stay.
      if (c == '9' || c == '#' || c == '*' || c == '$' || c == ',')
        out[i] = '*';
      else
        out[i] = c;
    }
    if (p.european) swap_european(out, 0, out.size());
    return out;
  }
  // Fraction, left to right.
  std::size_t fk = 0;
  for (std::size_t i = int_end; i < t.size(); ++i) {
    char c = t[i];
    if (i == point)
      out[i] = '.';
    else if (c == '9' || c == '#' || c == '*' || c == '$')
      out[i] = fk < frac_part.size() ? frac_part[fk++] : '0';
    else
      out[i] = c;
  }
  // Integer part, right to left.
  long k = static_cast<long>(int_part.size()) - 1;
  bool sign_done = !sign_inside;
  // -1234.5 in "99,999.99": the fraction pass wrote ".50". Walking left, the slots take 4, 3 and
  // 2, and the comma stays because digit 1 is still to come. The next slot takes 1 and the first
  // slot takes the minus, giving "-1,234.50".
  for (long i = static_cast<long>(int_end) - 1; i >= 0; --i) {
    char c = t[static_cast<std::size_t>(i)];
    bool slot = c == '9' || c == '#' || c == '*' || c == '$';
    if (slot) {
      if (k >= 0) {
        out[static_cast<std::size_t>(i)] = int_part[static_cast<std::size_t>(k--)];
      } else if (!sign_done) {
        out[static_cast<std::size_t>(i)] = '-';
        sign_done = true;
      } else {
        out[static_cast<std::size_t>(i)] = fill;
      }
    } else if (c == ',') {
      // A thousands separator shows only with a digit to its left; the
      // minus sign stays next to the first digit.
      if (k >= 0) {
        out[static_cast<std::size_t>(i)] = ',';
      } else if (!sign_done) {
        out[static_cast<std::size_t>(i)] = '-';
        sign_done = true;
      } else {
        out[static_cast<std::size_t>(i)] = fill;
      }
    } else {
      out[static_cast<std::size_t>(i)] = c;
    }
  }
  if (p.european) swap_european(out, 0, out.size());
  if (neg && p.parens) {
    std::size_t first = out.find_first_not_of(' ');
    // The '(' goes into the blank just before the first character. When there is no leading blank,
    // or the text is all blanks, the whole text is wrapped instead, making it one wider.
    if (first == std::string::npos || first == 0)
      out = "(" + out + ")";
    else
      out[first - 1] = '(', out += ')';
  }
  if (p.credit && !neg) out += " CR";
  if (p.debit && neg) out += " DB";
  if (p.left_justify) {
    std::size_t n = out.size();
    out = std::string(ltrim(out));
    out.resize(n, ' ');
  }
  return out;
}

std::string text_transform(std::string_view s, const Picture& p) {
  // Under @Z an empty or all-blank text becomes blanks as wide as the template, or as the text
  // when there is no template.
  if (p.zero_blank && rtrim(s).empty()) {
    return apply_width(std::string(p.has_template() ? p.tmpl.size() : s.size(), ' '), p);
  }
  std::string out;
  if (!p.has_template()) {
    out.assign(s);
    if (p.upper) out = upper(out);
    return apply_width(std::move(out), p);
  }
  std::size_t k = 0;
  for (char c : p.tmpl) {
    if (is_template_char(c, Type::Char)) {
      char ch = k < s.size() ? s[k] : ' ';
      ++k;
      if (c == '!' || p.upper) ch = static_cast<char>(upper852(static_cast<unsigned char>(ch)));
      out.push_back(ch);
    } else if (p.insert_literals) {
      out.push_back(c);
    } else {
      // Without @R a literal takes the place of the value's character.
      out.push_back(c);
      ++k;
    }
  }
  return apply_width(std::move(out), p);
}

}  // namespace

std::string transform(const Value& v, const Picture& p) {
  switch (v.type) {
    case Type::Num:
      return apply_width(p.has_template() ? number_with_template(v, p) : number_without_template(v, p), p);
    case Type::Char:
    case Type::Memo: return text_transform(v.str, p);
    case Type::Date: {
      // Under @Z an empty date, meaning zero or below, is ten blanks. Under @E a date is written
      // day first as dd/mm/yyyy, and other dates go through dtoc.
      if (p.zero_blank && v.date <= 0) return std::string(10, ' ');
      if (p.european && v.date > 0) {
        Ymd d = split_date(v.date);
        char buf[16];
        std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d.d, d.m, d.y);
        return buf;
      }
      return dtoc(v.date);
    }
    case Type::Logical: {
      // A template starting with 'Y' or 'y' shows Y or N; any other picture shows T or F.
      bool yes_no = !p.tmpl.empty() && (p.tmpl[0] == 'Y' || p.tmpl[0] == 'y');
      if (yes_no) return v.log ? "Y" : "N";
      return v.log ? "T" : "F";
    }
    case Type::Nil: break;
  }
  return "NIL";
}

std::string transform(const Value& v, std::string_view picture) { return transform(v, parse_picture(picture)); }

}  // namespace xbase
