#include <gtest/gtest.h>

#include "term/color.h"

using namespace term;

TEST(ColorStrings, PairsMapToForegroundAndBrightBackground) {
  struct {
    const char* spec;
    int fg, bg;
  } cases[] = {
      {"W+/B", 15, 1},   {"N/W*", 0, 15},  {"GR+/N", 14, 0}, {"+gr/n", 14, 0}, {"gr/n", 6, 0},
      {"bg+/b", 11, 1},  {"rb/w", 5, 7},   {"i", 0, 7},      {"x", 0, 0},      {"n/n+", 8, 0},
      {"w/n*", 7, 8},    {"N/GR*", 0, 14}, {"R/G", 4, 2},    {"GB/RB", 3, 5},  {"15/1", 15, 1},
  };
  for (const auto& c : cases) {
    Attr a = 0;
    ASSERT_TRUE(parse_color_pair(c.spec, kDefaultAttr, &a)) << c.spec;
    EXPECT_EQ(attr_fg(a), c.fg) << c.spec;
    EXPECT_EQ(attr_bg(a), c.bg) << c.spec;
  }
}

TEST(ColorStrings, FivePairsInOrderAndMissingOnesKept) {
  ColorSet base = parse_colors("w/n,n/w,n,n,w/n");
  ColorSet c = parse_colors("+g/n,w+/gr,n,n,g+/gr", base);
  EXPECT_EQ(c[ColorSlot::Standard], make_attr(10, 0));
  EXPECT_EQ(c[ColorSlot::Enhanced], make_attr(15, 6));
  EXPECT_EQ(c[ColorSlot::Unselected], make_attr(10, 6));
  ColorSet partial = parse_colors("n/g", c);
  EXPECT_EQ(partial[ColorSlot::Standard], make_attr(0, 2));
  EXPECT_EQ(partial[ColorSlot::Enhanced], c[ColorSlot::Enhanced]);
  ColorSet skipped = parse_colors(",r/w", c);
  EXPECT_EQ(skipped[ColorSlot::Standard], c[ColorSlot::Standard]);
  EXPECT_EQ(skipped[ColorSlot::Enhanced], make_attr(4, 7));
}

TEST(ColorStrings, MalformedPairsAreReportedAndKeepTheirColour) {
  ColorSet base = parse_colors("w/b,n/w");
  bool ok = true;
  ColorSet c = parse_colors("q/n,w/n/x,gr/n", base, &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(c[ColorSlot::Standard], base[ColorSlot::Standard]);
  EXPECT_EQ(c[ColorSlot::Enhanced], base[ColorSlot::Enhanced]);
  EXPECT_EQ(c[ColorSlot::Border], make_attr(6, 0));
  Attr a;
  EXPECT_FALSE(parse_color_pair("99/1", kDefaultAttr, &a));
}

TEST(ColorStrings, NamesRoundTrip) {
  for (int a = 0; a < 256; ++a) {
    Attr back = 0;
    std::string name = color_pair_name(static_cast<Attr>(a));
    ASSERT_TRUE(parse_color_pair(name, kDefaultAttr, &back)) << name;
    EXPECT_EQ(back, a) << name;
  }
}
