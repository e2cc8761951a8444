#include <gtest/gtest.h>

#include "xbase/number.h"

using namespace xbase;

struct RoundCase {
  double x;
  int n;
  double want;
};

TEST(Round, HalfAwayFromZeroOnTheWrittenDecimal) {
  const RoundCase cases[] = {
      {1024.36 * 12.5, 0, 12805},  // 12804.4999... as a double
      {2.675, 2, 2.68},            // 2.67499999... as a double
      {-2.5, 0, -3},
      {2.5, 0, 3},
      {-2.675, 2, -2.68},
      {1.005, 2, 1.01},
      {0.5, 0, 1},
      {0.49999, 0, 0},
      {0.04, 0, 0},
      {1234.5678, 2, 1234.57},
      {1250, -2, 1300},
      {-1250, -2, -1300},
      {1249, -2, 1200},
      {92518.5, 0, 92519},
      {0.1 + 0.2, 1, 0.3},
      {123456789012.5, 0, 123456789013},
      {1e20, 0, 1e20},
      {0, 2, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(round_half_away(c.x, c.n), c.want) << c.x << " to " << c.n;
  }
}

TEST(Round, Jarsz) {
  EXPECT_EQ(jarsz(500100, 18.5), 92519);
  EXPECT_EQ(jarsz(87240, 18.5), 16139);
  EXPECT_EQ(jarsz(290800, 13), 37804);
  EXPECT_EQ(jarsz(100001, 0.5), 500);  // 500.005 rounds to 500 forints
  EXPECT_EQ(jarsz(0, 18.5), 0);
}

struct StrCase {
  double x;
  int w, d;
  const char* want;
};

TEST(Str, RightAlignedRoundedAndStarsWhenTooWide) {
  const StrCase cases[] = {
      {12805, 8, 0, "   12805"},   {2.675, 6, 2, "  2.68"}, {-2.5, 4, 0, "  -3"},
      {3.7, 3, 0, "  4"},          {123456, 3, 0, "***"},   {1234.5, 5, 2, "*****"},
      {-0.001, 6, 2, "  0.00"},    {0, 1, 0, "0"},          {99.95, 4, 1, "****"},
      {-12, 3, 0, "-12"},          {-123, 3, 0, "***"},     {1.5, 10, 0, "         2"},
  };
  for (const auto& c : cases) EXPECT_EQ(str(c.x, c.w, c.d), c.want) << c.x;
}

TEST(Str, DefaultWidthFollowsTheValue) {
  EXPECT_EQ(str(Value::number(12, 0)), "        12");
  EXPECT_EQ(str(Value::number(1.25, 2)), "         1.25");
  EXPECT_EQ(str(Value::number(42, 0, 8)), "      42");  // a field's own width
  EXPECT_EQ(str(Value::number(12345678901.0, 0)), "         12345678901");
}

TEST(Val, ReadsTheNumberATextBeginsWith) {
  struct {
    const char* s;
    double n;
    int dec;
  } cases[] = {{"  12.50xyz", 12.5, 2}, {"-3", -3, 0}, {"abc", 0, 0}, {"", 0, 0},
               {"+7.", 7, 0},          {"1 2", 1, 0}, {".25", 0.25, 2}};
  for (const auto& c : cases) {
    Value v = val(c.s);
    EXPECT_EQ(v.type, Type::Num);
    EXPECT_EQ(v.num, c.n) << c.s;
    EXPECT_EQ(v.dec, c.dec) << c.s;
  }
}
