/*
 * Converts text between code page 852 bytes, UTF-8 and Windows-1250. Going from 852 to UTF-8 maps
 * each byte through the code page table and encodes it with append_utf8. Going back, decode_utf8
 * reads one sequence at a time and a lazily built reverse table finds the byte, with '?' for
 * anything missing. Going to 1250 is a plain per-byte table lookup.
 */
#include "xbase/codepage.h"

namespace xbase {

// Picks the sequence length from the code point range. Example: U+00E9 is below 0x800, so it gives
// 0xC0|3 = 0xC3 and then 0x80|0x29 = 0xA9.
void append_utf8(std::string& out, char32_t u) {
  if (u < 0x80) {
    out.push_back(static_cast<char>(u));
  } else if (u < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (u >> 6)));
    out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
  } else if (u < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (u >> 12)));
    out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (u >> 18)));
    out.push_back(static_cast<char>(0x80 | ((u >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
  }
}

// Precondition: i < s.size(). An invalid lead byte, a truncated sequence or a bad continuation
// byte advances i by one byte only. The next byte is then tried again as a lead.
char32_t decode_utf8(std::string_view s, std::size_t& i) {
  auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int extra = (b0 & 0xE0) == 0xC0 ? 1 : (b0 & 0xF0) == 0xE0 ? 2 : (b0 & 0xF8) == 0xF0 ? 3 : -1;
  // s.size() - i counts the lead byte too, so it must be greater than extra for all continuation
  // bytes to exist.
  if (extra < 0 || s.size() - i <= static_cast<std::size_t>(extra)) {
    ++i;
    return 0xFFFD;
  }
  // Keeps the payload bits of the lead byte: 0x1F for two-byte, 0x0F for three-byte and 0x07 for
  // four-byte sequences.
  char32_t u = b0 & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    u = (u << 6) | (b & 0x3F);
  }
  i += static_cast<std::size_t>(extra) + 1;
  return u;
}

std::string cp852_to_utf8(std::string_view s) {
  std::string out;
  // Reserves room for half the bytes to take two UTF-8 bytes; the string still grows if more do.
  out.reserve(s.size() + s.size() / 2);
  for (unsigned char c : s) append_utf8(out, cp852_to_unicode(c));
  return out;
}

std::string cp852_to_utf8_text(std::string_view s) {
  std::string out;
  out.reserve(s.size() + s.size() / 2);
  for (unsigned char c : s) {
    // Bytes 0x00 to 0x1F and 0x7F are copied unchanged, instead of being turned into their screen
    // glyphs.
    if (c < 0x20 || c == 0x7F)
      out.push_back(static_cast<char>(c));
    else
      append_utf8(out, cp852_to_unicode(c));
  }
  return out;
}

namespace {
// Unicode -> code page 852 for the upper half, built once.
struct ReverseTable {
  struct Entry {
    char32_t u;
    unsigned char b;
  };
  // 160 slots: 128 for the upper half, 31 for the control bytes 0x01 to 0x1F, and 1 for 0x7F,
  // which is exactly what the constructor fills.
  Entry entries[160];
  int count = 0;
  ReverseTable() {
    for (int b = 0x80; b < 256; ++b) entries[count++] = {cp852_to_unicode(static_cast<unsigned char>(b)),
                                                          static_cast<unsigned char>(b)};
    for (int b = 1; b < 0x20; ++b) entries[count++] = {cp852_to_unicode(static_cast<unsigned char>(b)),
                                                        static_cast<unsigned char>(b)};
    // The glyph that unicode_to_cp852 in the header also maps back to 0x7F.
    entries[count++] = {0x2302, 0x7F};
  }
  // A linear search in the same order as unicode_to_cp852 (upper half first, then controls), so
  // the first matching byte wins.
  int find(char32_t u) const {
    for (int k = 0; k < count; ++k)
      if (entries[k].u == u) return entries[k].b;
    return -1;
  }
};
const ReverseTable& reverse_table() {
  static const ReverseTable t;
  return t;
}
}  // namespace

std::string utf8_to_cp852(std::string_view s, bool* lossless) {
  std::string out;
  out.reserve(s.size());
  bool ok = true;
  std::size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    // ASCII bytes are copied directly and never go through the table.
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    char32_t u = decode_utf8(s, i);
    // The U+FFFD that decode_utf8 returns for malformed input is treated as a missing character.
    int b = u == 0xFFFD ? -1 : reverse_table().find(u);
    if (b < 0) {
      ok = false;
      out.push_back('?');
    } else {
      out.push_back(static_cast<char>(b));
    }
  }
  if (lossless) *lossless = ok;
  return out;
}

std::string cp852_to_cp1250(std::string_view s) {
  // Exactly one output byte per input byte, so the length stays the same.
  std::string out(s.size(), '\0');
  for (std::size_t i = 0; i < s.size(); ++i)
    out[i] = static_cast<char>(detail::kCp852ToCp1250[static_cast<unsigned char>(s[i])]);
  return out;
}

}  // namespace xbase
