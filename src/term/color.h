// Colour attributes and the xBase colour strings that name them.
//
// An attribute is one byte as on the DOS screen: the low nibble is the
// foreground (0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown,
// 7 light grey, +8 bright), the high nibble the background. The blink bit is
// read as a bright background, as the program has always run with blinking
// switched off.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace term {

using Attr = std::uint8_t;

constexpr Attr make_attr(int fg, int bg) { return static_cast<Attr>((fg & 0x0F) | ((bg & 0x0F) << 4)); }
constexpr int attr_fg(Attr a) { return a & 0x0F; }
constexpr int attr_bg(Attr a) { return (a >> 4) & 0x0F; }

inline constexpr Attr kDefaultAttr = make_attr(7, 0);  // "W/N"

// The five pairs of a colour setting, in xBase order.
enum class ColorSlot { Standard = 0, Enhanced = 1, Border = 2, Background = 3, Unselected = 4 };

struct ColorSet {
  std::array<Attr, 5> pair{kDefaultAttr, make_attr(0, 7), kDefaultAttr, kDefaultAttr, make_attr(0, 7)};
  Attr operator[](ColorSlot s) const { return pair[static_cast<std::size_t>(s)]; }
  Attr& operator[](ColorSlot s) { return pair[static_cast<std::size_t>(s)]; }
};

// One pair: "W+/B", "+gr/n", "N/W*", "i" (inverse, black on light grey),
// "x" (blank: the text is not shown). "+" anywhere makes the foreground
// bright, "*" anywhere the background. Letters may be either case; an empty
// side keeps `base`'s colour. Returns false (and leaves *out as base) on a
// malformed pair.
bool parse_color_pair(std::string_view s, Attr base, Attr* out);

// A comma-separated list of up to five pairs; empty or missing pairs keep the
// colours of `base`. Malformed pairs keep theirs too; *ok tells whether all
// parsed.
ColorSet parse_colors(std::string_view s, const ColorSet& base = {}, bool* ok = nullptr);

// "W+/B" for an attribute (what SETCOLOR() returns).
std::string color_pair_name(Attr a);
std::string color_string(const ColorSet& c);

}  // namespace term
