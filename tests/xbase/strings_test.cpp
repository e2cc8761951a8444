/*
 * Checks the string helpers for cutting, 1-based searching, trimming, padding, replacing and
 * stuffing, including negative, zero and too large counts or positions.
 */
#include <gtest/gtest.h>

#include "xbase/strings.h"

using namespace xbase;

TEST(Strings, CuttingAndSearching) {
  EXPECT_EQ(left("Kovács", 3), "Kov");
  EXPECT_EQ(left("ab", 5), "ab");
  EXPECT_EQ(left("ab", -1), "");
  EXPECT_EQ(right("abcdef", 2), "ef");
  EXPECT_EQ(right("ab", 9), "ab");
  // Positions are 1-based: a negative start counts from the end, start 0 acts like 1, and a start
  // past the end gives an empty string.
  EXPECT_EQ(substr("abcdef", 2, 3), "bcd");
  EXPECT_EQ(substr("abcdef", 4), "def");
  EXPECT_EQ(substr("abcdef", -2), "ef");
  EXPECT_EQ(substr("abcdef", 9), "");
  EXPECT_EQ(substr("abcdef", 0, 2), "ab");
  // at and rat give the 1-based position of the first and last match, and 0 when there is none or
  // the needle is empty.
  EXPECT_EQ(at("cd", "abcdcd"), 3);
  EXPECT_EQ(rat("cd", "abcdcd"), 5);
  EXPECT_EQ(at("x", "abc"), 0);
  EXPECT_EQ(at("", "abc"), 0);
}

TEST(Strings, TrimmingAndPadding) {
  EXPECT_EQ(rtrim("  ab  "), "  ab");
  EXPECT_EQ(ltrim("  ab  "), "ab  ");
  EXPECT_EQ(alltrim("  ab  "), "ab");
  EXPECT_EQ(padr("ab", 4), "ab  ");
  EXPECT_EQ(padr("abcdef", 3), "abc");
  EXPECT_EQ(padl("ab", 4, '0'), "00ab");
  // padl cuts a too-long string from the right just as padr does, and padc puts the odd extra fill
  // character on the right.
  EXPECT_EQ(padl("abcdef", 3), "abc");
  EXPECT_EQ(padc("ab", 5, '*'), "*ab**");
  EXPECT_EQ(padr("ab", -2), "");
  EXPECT_EQ(replicate("ab", 3), "ababab");
  EXPECT_EQ(replicate("ab", 0), "");
}

TEST(Strings, ReplacingAndStuffing) {
  EXPECT_EQ(strtran("a-b-c", "-", "--"), "a--b--c");
  // Start 2 and count 1 replace only the second match.
  EXPECT_EQ(strtran("a-b-c-d", "-", "", 2, 1), "a-bc-d");
  EXPECT_EQ(strtran("abc", "", "x"), "abc");
  EXPECT_EQ(stuff("abcdef", 2, 3, "XY"), "aXYef");
  // A position just past the end appends, and a delete count beyond the end stops at the end.
  EXPECT_EQ(stuff("abc", 4, 0, "d"), "abcd");
  EXPECT_EQ(stuff("abc", 2, 99, ""), "a");
}
