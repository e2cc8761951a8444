// Code page 852 is the program's text: one byte per character, as stored in
// the tables. These are the only conversions to and from other encodings.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace xbase {

namespace detail {
#include "codepage_tables.inc"
}  // namespace detail

// The Unicode character a code page 852 byte shows on screen (the DOS glyphs
// of the control codes included).
constexpr char32_t cp852_to_unicode(unsigned char c) { return detail::kCp852ToUnicode[c]; }

// The code page 852 byte of a Unicode character, or -1 when the code page
// lacks it. Control characters map to themselves.
constexpr int unicode_to_cp852(char32_t u) {
  if (u < 0x80) return static_cast<int>(u);
  for (int b = 0x80; b < 256; ++b)
    if (detail::kCp852ToUnicode[b] == u) return b;
  // The screen glyphs of the control codes, read back from the terminal.
  for (int b = 1; b < 0x20; ++b)
    if (detail::kCp852ToUnicode[b] == u) return b;
  if (u == 0x2302) return 0x7F;
  return -1;
}

constexpr unsigned char upper852(unsigned char c) { return detail::kCp852Upper[c]; }
constexpr unsigned char lower852(unsigned char c) { return detail::kCp852Lower[c]; }
constexpr bool is_alpha852(unsigned char c) {
  return detail::kCp852Upper[c] != c || detail::kCp852Lower[c] != c || c == 0xE1 /* ß */;
}
constexpr bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

// Screen text: control codes 0x01..0x1F and 0x7F become their DOS glyphs.
std::string cp852_to_utf8(std::string_view s);
// File text: like cp852_to_utf8, but control codes (CR, LF, TAB ...) stay
// control codes.
std::string cp852_to_utf8_text(std::string_view s);
// Characters the code page lacks become '?'; *lossless tells whether any did.
// Malformed UTF-8 bytes count as lacking characters.
std::string utf8_to_cp852(std::string_view s, bool* lossless = nullptr);
// The returns are written in Windows-1250; box drawing falls back to + - | #.
std::string cp852_to_cp1250(std::string_view s);

// Decodes one UTF-8 sequence at s[i]; advances i. Returns U+FFFD on a
// malformed sequence (and advances by one byte).
char32_t decode_utf8(std::string_view s, std::size_t& i);
void append_utf8(std::string& out, char32_t u);

// ---- Source literals -------------------------------------------------------
// "Más matat itt!"_852 is converted to code page 852 while compiling; a
// character the code page lacks is a compile error. (A character pack rather
// than a class-type template argument: clang 14 crashes while diagnosing
// the latter inside a variable's initializer.)

template <std::size_t N>
struct Cp852Literal {
  char data[N + 1]{};
  std::size_t size = 0;
  constexpr std::string_view view() const { return {data, size}; }
};

namespace detail {
// Deliberately not constexpr: calling it stops compilation.
inline void character_missing_from_code_page_852() {}

template <char... Cs>
consteval Cp852Literal<sizeof...(Cs)> to_cp852() {
  constexpr char text[] = {Cs..., '\0'};
  constexpr std::size_t n = sizeof...(Cs);
  Cp852Literal<n> out;
  std::size_t i = 0;
  while (i < n) {
    auto b0 = static_cast<unsigned char>(text[i]);
    char32_t u;
    if (b0 < 0x80) {
      u = b0;
      i += 1;
    } else if ((b0 & 0xE0) == 0xC0 && i + 1 < n) {
      u = ((b0 & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
      i += 2;
    } else if ((b0 & 0xF0) == 0xE0 && i + 2 < n) {
      u = ((b0 & 0x0Fu) << 12) | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6) |
          (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
      i += 3;
    } else {
      character_missing_from_code_page_852();
      u = 0;
      i += 1;
    }
    int b = unicode_to_cp852(u);
    if (b < 0) character_missing_from_code_page_852();
    out.data[out.size++] = static_cast<char>(b);
  }
  return out;
}

template <char... Cs>
struct Cp852Holder {
  static constexpr auto value = to_cp852<Cs...>();
};
}  // namespace detail

namespace literals {
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wgnu-string-literal-operator-template"
#endif
template <typename CharT, CharT... Cs>
constexpr std::string_view operator""_852() {
  static_assert(sizeof(CharT) == 1, "code page 852 literals are narrow strings");
  return detail::Cp852Holder<static_cast<char>(Cs)...>::value.view();
}
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
}  // namespace literals

}  // namespace xbase
