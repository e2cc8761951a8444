#include <gtest/gtest.h>

#include "xbase/date.h"

using namespace xbase;

TEST(Date, RoundTripsEveryDayOfTwoCenturies) {
  std::int32_t prev = make_date(1899, 12, 31);
  for (int y = 1900; y <= 2100; ++y)
    for (int m = 1; m <= 12; ++m)
      for (int d = 1; d <= days_in_month(y, m); ++d) {
        std::int32_t day = make_date(y, m, d);
        ASSERT_EQ(day, prev + 1) << y << "-" << m << "-" << d;
        Ymd back = split_date(day);
        ASSERT_TRUE(back.y == y && back.m == m && back.d == d);
        prev = day;
      }
}

TEST(Date, TextForms) {
  std::int32_t d = make_date(2025, 3, 1);
  EXPECT_EQ(dtoc(d), "2025.03.01");
  EXPECT_EQ(dtos(d), "20250301");
  EXPECT_EQ(ctod("2025.03.01"), d);
  EXPECT_EQ(ctod("2025/3/1"), d);
  EXPECT_EQ(stod("20250301"), d);
  EXPECT_EQ(dtoc(0), "    .  .  ");
  EXPECT_EQ(dtos(0), "        ");
  EXPECT_EQ(ctod("    .  .  "), 0);
  EXPECT_EQ(ctod("2025.02.29"), 0);  // not a leap year
  EXPECT_EQ(ctod("2024.02.29"), make_date(2024, 2, 29));
  EXPECT_EQ(ctod("garbage"), 0);
  EXPECT_EQ(stod("2025130"), 0);
  EXPECT_EQ(stod("        "), 0);
}

TEST(Date, DayOfWeekSundayIsOne) {
  EXPECT_EQ(dow(make_date(2025, 1, 1)), 4);  // Wednesday
  EXPECT_EQ(dow(make_date(2025, 4, 20)), 1); // Easter Sunday
  EXPECT_EQ(dow(make_date(2025, 12, 27)), 7);
  EXPECT_EQ(dow(0), 0);
}
