#include "tools/batch_input.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "store/buffer.h"
#include "xbase/codepage.h"
#include "xbase/date.h"
#include "xbase/number.h"
#include "xbase/strings.h"

namespace tools {

namespace {

constexpr std::size_t kEchoCharacters = 40;

bool is_control(unsigned char c) { return c < 0x20 || c == 0x7F; }

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string quoted(std::string_view utf8) { return "'" + echo(utf8) + "'"; }

// The first control character of a text that a field may not hold; for a
// memo a line break (LF, or CR directly before LF) is text.
std::size_t bad_control(std::string_view s, bool memo) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (!is_control(c)) continue;
    if (memo && (c == '\n' || (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n'))) continue;
    return i;
  }
  return std::string_view::npos;
}

bool parse_number(const dbf::Field& f, std::string_view cell, bool negative_ok, xbase::Value* v, std::string* why) {
  const std::string text(xbase::alltrim(cell));
  double n = 0;
  if (!text.empty()) {
    std::string_view digits = text;
    const bool negative = digits.front() == '-';
    if (negative) digits.remove_prefix(1);
    const std::size_t point = digits.find('.');
    const std::string_view whole = digits.substr(0, point);
    const std::string_view frac = point == std::string_view::npos ? std::string_view() : digits.substr(point + 1);
    if (!all_digits(whole) || (point != std::string_view::npos && !all_digits(frac))) {
      *why = "not a number (digits and a decimal point): " + quoted(cell);
      return false;
    }
    if (negative && !negative_ok) {
      *why = "may not be negative: " + quoted(cell);
      return false;
    }
    if (frac.size() > static_cast<std::size_t>(f.dec) &&
        frac.substr(static_cast<std::size_t>(f.dec)).find_first_not_of('0') != std::string_view::npos) {
      *why = "more decimals than the field's " + std::to_string(f.dec) + ": " + quoted(cell);
      return false;
    }
    n = std::strtod(text.c_str(), nullptr);
  }
  if (n > store::field_max(f.len, f.dec) || n < store::field_min(f.len, f.dec)) {
    *why = "does not fit the field (" + std::to_string(f.len) + "," + std::to_string(f.dec) + "): " + quoted(cell);
    return false;
  }
  *v = xbase::Value::number(xbase::round_half_away(n, f.dec), f.dec, f.len);
  return true;
}

bool parse_date(std::string_view cell, xbase::Value* v, std::string* why) {
  const std::string text(xbase::alltrim(cell));
  if (text.empty()) {
    *v = xbase::Value::day(0);
    return true;
  }
  if (text.size() == 10 && text[4] == '.' && text[7] == '.' && all_digits(text.substr(0, 4)) &&
      all_digits(text.substr(5, 2)) && all_digits(text.substr(8, 2))) {
    const int y = std::atoi(text.substr(0, 4).c_str()), m = std::atoi(text.substr(5, 2).c_str()),
              d = std::atoi(text.substr(8, 2).c_str());
    if (xbase::valid_ymd(y, m, d)) {
      *v = xbase::Value::day(xbase::make_date(y, m, d));
      return true;
    }
  }
  *why = "not a date (yyyy.mm.dd): " + quoted(cell);
  return false;
}

bool parse_text(const dbf::Field& f, std::string_view cell, xbase::Value* v, std::string* why) {
  const bool memo = f.type == 'M';
  if (const std::size_t at = bad_control(cell, memo); at != std::string_view::npos) {
    char code[8];
    std::snprintf(code, sizeof code, "\\x%02X", static_cast<unsigned char>(cell[at]));
    *why = std::string("a control character (") + code + ") in the text: " + quoted(cell);
    return false;
  }
  bool lossless = true;
  const std::string s = xbase::utf8_to_cp852(cell, &lossless);
  if (!lossless) {
    *why = "a character code page 852 lacks: " + quoted(cell);
    return false;
  }
  if (memo) {
    *v = xbase::Value::memo(s);
    return true;
  }
  if (xbase::rtrim(s).size() > static_cast<std::size_t>(f.len)) {
    *why = "longer than the field's " + std::to_string(f.len) + " characters: " + quoted(cell);
    return false;
  }
  *v = xbase::Value::text(xbase::padr(s, f.len));
  return true;
}

}  // namespace

std::string echo(std::string_view utf8) {
  std::string out;
  std::size_t chars = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if ((c & 0xC0) != 0x80 && chars++ == kEchoCharacters) return out + "...";
    if (is_control(c)) {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02X", c);
      out += code;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

bool read_csv(const std::string& text, std::vector<CsvLine>* out, std::string* error) {
  std::size_t i = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  int line = 1;
  while (i < text.size()) {
    CsvLine rec{line, {}};
    std::string cell;
    for (;;) {
      if (i < text.size() && text[i] == '"') {
        const int opened = line;
        for (++i;; ++i) {
          if (i >= text.size()) {
            *error = "line " + std::to_string(opened) + ": a quoted cell is not closed";
            return false;
          }
          if (text[i] == '"' && i + 1 < text.size() && text[i + 1] == '"') {
            cell += text[++i];
          } else if (text[i] == '"') {
            ++i;
            break;
          } else {
            if (text[i] == '\n') ++line;
            cell += text[i];
          }
        }
      }
      while (i < text.size() && text[i] != ',' && text[i] != '\n' && text[i] != '\r') cell += text[i++];
      rec.cells.push_back(std::move(cell));
      cell.clear();
      if (i < text.size() && text[i] == ',') {
        ++i;
        continue;
      }
      if (i < text.size() && text[i] == '\r') ++i;
      if (i < text.size() && text[i] == '\n') ++i;
      ++line;
      break;
    }
    if (!(rec.cells.size() == 1 && rec.cells[0].empty())) out->push_back(std::move(rec));
  }
  return true;
}

bool strict_value(const dbf::Field& f, std::string_view utf8, bool negative_ok, xbase::Value* v, std::string* why) {
  switch (f.type) {
    case 'N':
      return parse_number(f, utf8, negative_ok, v, why);
    case 'D':
      return parse_date(utf8, v, why);
    case 'L': {
      const std::string text(xbase::alltrim(utf8));
      if (text == "T" || text == "F" || text.empty()) {
        *v = xbase::Value::logical(text == "T");
        return true;
      }
      *why = "not T or F: " + quoted(utf8);
      return false;
    }
    case 'C':
    case 'M':
      return parse_text(f, utf8, v, why);
    default:
      *why = "a field of type " + std::string(1, f.type) + " cannot be given";
      return false;
  }
}

}  // namespace tools
