#include "term/color.h"

#include <cctype>

namespace term {

namespace {

// One side of a pair: the letters N B G R W (and their mixes BG, GR, RB ...),
// U (underline; blue on a colour screen) or a number 0..15. -1 when empty,
// -2 when malformed.
int parse_side(std::string_view s, bool* bright) {
  int colour = -1;
  bool digits = false;
  int number = 0;
  for (char ch : s) {
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (c == '+' || c == '*') {
      *bright = true;
      continue;
    }
    if (c == ' ') continue;
    if (c >= '0' && c <= '9') {
      digits = true;
      number = number * 10 + (c - '0');
      if (number > 15) return -2;
      continue;
    }
    int bit = 0;
    switch (c) {
      case 'N': bit = 0; break;
      case 'B': bit = 1; break;
      case 'G': bit = 2; break;
      case 'R': bit = 4; break;
      case 'W': bit = 7; break;
      case 'U': bit = 1; break;
      default: return -2;
    }
    colour = (colour < 0 ? 0 : colour) | bit;
  }
  if (digits) {
    if (colour >= 0) return -2;
    return number;
  }
  return colour;
}

}  // namespace

bool parse_color_pair(std::string_view s, Attr base, Attr* out) {
  *out = base;
  std::string trimmed;
  for (char c : s)
    if (c != ' ') trimmed.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  if (trimmed.empty()) return true;
  // "+" applies to the foreground and "*" to the background wherever they
  // stand ("n/n+" is a bright-black foreground).
  bool plus = trimmed.find('+') != std::string::npos;
  bool star = trimmed.find('*') != std::string::npos;
  std::string bare;
  for (char c : trimmed)
    if (c != '+' && c != '*') bare.push_back(c);
  if (bare == "I") {
    *out = make_attr(plus ? 8 : 0, star ? 15 : 7);
    return true;
  }
  if (bare == "X") {
    *out = make_attr(0, star ? 8 : 0);
    return true;
  }
  std::size_t slash = bare.find('/');
  std::string_view fg_text = std::string_view(bare).substr(0, slash);
  std::string_view bg_text = slash == std::string::npos ? std::string_view() : std::string_view(bare).substr(slash + 1);
  if (bg_text.find('/') != std::string_view::npos) return false;
  bool dummy = false;
  int fg = parse_side(fg_text, &dummy);
  int bg = parse_side(bg_text, &dummy);
  if (fg == -2 || bg == -2) return false;
  if (fg < 0) fg = attr_fg(base) & 7;
  if (bg < 0) bg = attr_bg(base) & 7;
  // Numbers 8..15 are bright already.
  if (plus) fg |= 8;
  if (star) bg |= 8;
  *out = make_attr(fg, bg);
  return true;
}

ColorSet parse_colors(std::string_view s, const ColorSet& base, bool* ok) {
  ColorSet out = base;
  bool all = true;
  std::size_t slot = 0;
  std::size_t start = 0;
  while (slot < 5) {
    std::size_t comma = s.find(',', start);
    std::string_view part = s.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    Attr a;
    if (parse_color_pair(part, base.pair[slot], &a))
      out.pair[slot] = a;
    else
      all = false;
    ++slot;
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (ok) *ok = all;
  return out;
}

std::string color_pair_name(Attr a) {
  static const char* const kLetters[8] = {"N", "B", "G", "BG", "R", "RB", "GR", "W"};
  std::string s = kLetters[attr_fg(a) & 7];
  if (attr_fg(a) & 8) s += "+";
  s += "/";
  s += kLetters[attr_bg(a) & 7];
  if (attr_bg(a) & 8) s += "*";
  return s;
}

std::string color_string(const ColorSet& c) {
  std::string s;
  for (std::size_t i = 0; i < 5; ++i) {
    if (i) s += ",";
    s += color_pair_name(c.pair[i]);
  }
  return s;
}

}  // namespace term
