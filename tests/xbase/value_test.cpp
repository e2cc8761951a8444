/*
 * Checks compare, is_empty and display on Value, covering loose and exact text equality, type
 * mismatches, and which values count as empty.
 */
#include <gtest/gtest.h>

#include "xbase/value.h"

using namespace xbase;

TEST(Compare, TextEqualityIsAPrefixTestWithExactOff) {
  struct {
    const char* a;
    const char* b;
    // Results here are -1, 0 or 1. With "=" and exact off, a left text equals any right text that
    // is its prefix, so "abc" = "" is 0 but "ab" = "abc" is -1. "==" needs whole texts to match,
    // trailing blanks included.
    int loose, exact;
  } cases[] = {
      {"abc", "ab", 0, 1},  {"ab", "abc", -1, -1}, {"abc", "", 0, 1},  {"", "abc", -1, -1},
      {"abc", "abc", 0, 0}, {"abd", "abc", 1, 1},  {"ab ", "ab", 0, 1}, {"\x82", "e", 1, 1},  // bytes unsigned
  };
  for (const auto& c : cases) {
    EXPECT_EQ(compare(Value::text(c.a), Value::text(c.b), false, "="), c.loose) << c.a << " = " << c.b;
    EXPECT_EQ(compare(Value::text(c.a), Value::text(c.b), true, "=="), c.exact) << c.a << " == " << c.b;
  }
}

TEST(Compare, DifferentTypesAreAnError) {
  // Text against number and day against number raise Error, while memo and text compare as one
  // type.
  EXPECT_THROW(compare(Value::text("1"), Value::number(1), false, "="), Error);
  EXPECT_THROW(compare(Value::day(5), Value::number(5), false, "<"), Error);
  EXPECT_EQ(compare(Value::memo("ab"), Value::text("ab"), true, "=="), 0);
}

TEST(Value, EmptyAndDisplay) {
  // Blank text, a zero number, a zero day and a default Value all count as empty.
  EXPECT_TRUE(is_empty(Value::text("   ")));
  EXPECT_FALSE(is_empty(Value::text(" x ")));
  EXPECT_TRUE(is_empty(Value::number(0)));
  EXPECT_TRUE(is_empty(Value::day(0)));
  EXPECT_TRUE(is_empty(Value{}));
  EXPECT_EQ(display(Value::number(12.5, 2)), "12.50");
  EXPECT_EQ(display(Value::logical(true)), ".T.");
  EXPECT_EQ(display(Value::day(0)), "    .  .  ");
}
