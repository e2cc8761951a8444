#include <gtest/gtest.h>

#include "xbase/codepage.h"
#include "xbase/strings.h"

using namespace xbase;
using namespace xbase::literals;

TEST(Codepage, HungarianLettersHaveTheirCodePage852Bytes) {
  EXPECT_EQ("áéíóöőúüű"_852, "\xA0\x82\xA1\xA2\x94\x8B\xA3\x81\xFB");
  EXPECT_EQ("ÁÉÍÓÖŐÚÜŰ"_852, "\xB5\x90\xD6\xE0\x99\x8A\xE9\x9A\xEB");
  EXPECT_EQ("Más matat itt!"_852.size(), 14u);
}

TEST(Codepage, EveryByteSurvivesTheRoundTripThroughUtf8) {
  std::string all;
  // 0x15 shows as the section sign, which is also the letter 0xF5; read
  // back it becomes the letter.
  for (int b = 1; b < 256; ++b)
    if (b != 0x15) all.push_back(static_cast<char>(b));
  bool lossless = false;
  EXPECT_EQ(utf8_to_cp852(cp852_to_utf8(all), &lossless), all);
  EXPECT_TRUE(lossless);
}

TEST(Codepage, BoxDrawingAndControlGlyphsOnScreen) {
  EXPECT_EQ(cp852_to_utf8("\xC9\xCD\xBB\xBA\xC8\xBC"), "╔═╗║╚╝");
  EXPECT_EQ(cp852_to_utf8("\xDA\xC4\xBF\xB3\xC0\xD9"), "┌─┐│└┘");
  EXPECT_EQ(cp852_to_utf8("\x10\x11\x1E\x1F"), "►◄▲▼");
  // Files keep their line ends.
  EXPECT_EQ(cp852_to_utf8_text("a\r\nb"), "a\r\nb");
}

TEST(Codepage, MissingCharactersAreReported) {
  bool lossless = true;
  EXPECT_EQ(utf8_to_cp852("a€b", &lossless), "a?b");
  EXPECT_FALSE(lossless);
  EXPECT_EQ(utf8_to_cp852("\xC3", &lossless), "?");  // cut sequence
  EXPECT_FALSE(lossless);
}

TEST(Codepage, Windows1250ForReturns) {
  EXPECT_EQ(cp852_to_cp1250("őŐűŰáÁ"_852), "\xF5\xD5\xFB\xDB\xE1\xC1");
  EXPECT_EQ(cp852_to_cp1250("\xC9\xCD\xBA"), "+-|");  // box drawing falls back
  EXPECT_EQ(cp852_to_cp1250("abc\r\n"), "abc\r\n");
}

TEST(Codepage, CaseOfEveryHungarianLetter) {
  EXPECT_EQ(upper("áéíóöőúüű xyz"_852), "ÁÉÍÓÖŐÚÜŰ XYZ"_852);
  EXPECT_EQ(lower("ÁÉÍÓÖŐÚÜŰ XYZ"_852), "áéíóöőúüű xyz"_852);
  EXPECT_EQ(upper("1.5-ös"_852), "1.5-ÖS"_852);
}
