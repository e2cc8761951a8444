// The public-holiday test and the banking-day count over 2025.
#include "codes/calendar.h"

#include <gtest/gtest.h>

#include "codes/hungord.h"
#include "xbase/date.h"
#include "xbase/expr.h"

namespace {

using xbase::make_date;

TEST(Unnep, Year2025) {
  struct Case {
    int m, d;
    bool holiday;
    const char* what;
  };
  const Case cases[] = {
      {1, 1, true, "New Year"},        {3, 15, true, "15 March"},       {4, 18, true, "Good Friday"},
      {4, 19, false, "a Saturday"},    {4, 20, true, "Easter Sunday"},  {4, 21, true, "Easter Monday"},
      {4, 22, false, "a Tuesday"},     {5, 1, true, "1 May"},           {6, 8, true, "Whit Sunday"},
      {6, 9, true, "Whit Monday"},     {6, 10, false, "a Tuesday"},     {8, 20, true, "20 August"},
      {10, 23, true, "23 October"},    {11, 1, true, "1 November"},     {12, 24, false, "Christmas Eve"},
      {12, 25, true, "Christmas"},     {12, 26, true, "Boxing Day"},    {12, 27, false, "a Saturday"},
      {12, 28, true, "a Sunday"},      {3, 17, false, "a Monday"},      {2, 2, true, "a Sunday"},
  };
  for (const Case& c : cases) EXPECT_EQ(codes::UNNEP(make_date(2025, c.m, c.d)), c.holiday) << c.what;
}

TEST(Unnep, EveryDayOf2025HolidayOrSundayCount) {
  // 52 Sundays and eleven holidays on other days: 1.1, 3.15, 4.18, 4.21,
  // 5.1, 6.9, 8.20, 10.23, 11.1, 12.25, 12.26.
  int n = 0;
  for (std::int32_t d = make_date(2025, 1, 1); d <= make_date(2025, 12, 31); ++d) n += codes::UNNEP(d) ? 1 : 0;
  EXPECT_EQ(n, 63);
}

TEST(Unnep, EasterTableYears) {
  EXPECT_TRUE(codes::UNNEP(make_date(2024, 4, 1)));
  EXPECT_TRUE(codes::UNNEP(make_date(2026, 4, 6)));
  EXPECT_TRUE(codes::UNNEP(make_date(2026, 4, 3)));   // Good Friday 2026
  EXPECT_TRUE(codes::UNNEP(make_date(1991, 4, 1)));   // first year of the table
  EXPECT_TRUE(codes::UNNEP(make_date(2030, 4, 22)));  // last year
  // 2031: Easter Monday would be 14 April, Good Friday 11 April; outside the
  // table only the fixed dates and Sundays count.
  EXPECT_FALSE(codes::UNNEP(make_date(2031, 4, 14)));
  EXPECT_FALSE(codes::UNNEP(make_date(2031, 4, 11)));
  EXPECT_TRUE(codes::UNNEP(make_date(2031, 3, 15)));
  EXPECT_TRUE(codes::UNNEP(make_date(2031, 4, 13)));  // a Sunday
  EXPECT_FALSE(codes::UNNEP(0));                      // the empty date
}

TEST(Banknap, Counts) {
  struct Case {
    int m, d;
    long n;
    double expected;
  };
  const Case cases[] = {
      {12, 24, 3, 7},  // 12.25, 12.26 holidays, 12.27 Saturday, 12.28 Sunday
      {4, 16, 2, 6},   // 4.18 Good Friday, 4.19 Saturday, 4.20 Sunday, 4.21 Easter Monday
      {3, 3, 2, 2},    // Monday to Wednesday, nothing skipped
      {10, 31, 1, 3},  // 11.1 Saturday and holiday counts once, 11.2 Sunday
      {10, 30, 1, 1},  // the holidays lie beyond the count
      {3, 3, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(codes::BANKNAP(make_date(2025, c.m, c.d), c.n), c.expected) << c.m << "." << c.d << " + " << c.n;
}

TEST(Banknap, CalledFromAnExpression) {
  xbase::Functions f;
  xbase::register_builtins(f);
  codes::register_functions(f);
  xbase::CompileOptions o;
  o.functions = &f;
  const std::pair<const char*, const char*> cases[] = {
      {"STR(BANKNAP(STOD('20251224'), 3), 2)", " 7"},
      {"IIF(UNNEP(STOD('20250418')), 'I', 'N')", "I"},
      {"IIF(UNNEP(STOD('20250419')), 'I', 'N')", "N"},
  };
  for (const auto& [src, want] : cases) {
    xbase::CompileError err;
    auto e = xbase::Expression::compile(src, o, &err);
    ASSERT_TRUE(e) << src << ": " << err.what();
    EXPECT_EQ(e->eval().str, want) << src;
  }
  // A count no payment term has is an argument error, not a long loop.
  xbase::CompileError err;
  auto e = xbase::Expression::compile("BANKNAP(STOD('20251224'), 99999999)", o, &err);
  if (e) {
    EXPECT_ANY_THROW(e->eval());
  }
}

}  // namespace
