#include <gtest/gtest.h>

#include "harness.h"
#include "ui/calendar.h"
#include "ui/form.h"
#include "xbase/date.h"

using namespace term;
using xbase::make_date;
using xbase::Value;

namespace {

// A date field followed by a text field, as on an entry screen; F1 is bound
// to a help that must not run while the date is edited.
struct DateScreen {
  explicit DateScreen(const std::string& script, std::int32_t start, int row = 20) : h(script), date(Value::day(start)) {
    ui::Form::set_insert_mode(false);
    h.con.keyboard().bind(K_F1, [this](Key) { ++help_runs; });
    form.add(row, 30, "XDATUM", date).read_with(ui::GETCALENDARREADER);
    form.add(row + 1, 30, "XNEXT", next);
  }
  Harness h;
  Value date;
  Value next = Value::text("   ");
  ui::Form form{h.con};
  int help_runs = 0;
};

}  // namespace

TEST(CalendarReader, EscInThePopupGivesBackTheDateTheFieldHad) {
  // "2024" overtypes the year; the popup starts on the date the field was
  // entered with and Esc puts that back, leaving the cursor in the field (the
  // next "2026" still lands in it).
  DateScreen s("2024{F1}{Esc}2026{Enter}x{Enter}", make_date(2025, 3, 15));
  EXPECT_EQ(s.form.read(), ui::ReadResult::Accepted);
  EXPECT_EQ(xbase::dtoc(s.date.date), "2026.03.15");
  EXPECT_EQ(s.next.str, "x  ");
  EXPECT_EQ(s.help_runs, 0);
  // F1's own binding is back after the field.
  EXPECT_TRUE(s.h.con.keyboard().bound(K_F1));
}

TEST(CalendarReader, ArrowsAndEnterChooseADateAndMoveOn) {
  struct Case {
    const char* keys;
    std::int32_t start;
    const char* chosen;
  } cases[] = {
      {"{F1}{Right}{Down}{Enter}", make_date(2025, 3, 15), "2025.03.23"},
      {"{F1}{Left}{Up}{Enter}", make_date(2025, 3, 1), "2025.02.21"},
      {"{F1}{PgDn}{Enter}", make_date(2025, 1, 31), "2025.02.28"},
      {"{F1}{PgDn}{Enter}", make_date(2024, 1, 31), "2024.02.29"},
      {"{F1}{PgUp}{Enter}", make_date(2025, 3, 31), "2025.02.28"},
      {"{F1}+{Enter}", make_date(2024, 2, 29), "2025.02.28"},
      {"{F1}-{Enter}", make_date(2025, 6, 10), "2024.06.10"},
      {"{F1}{PgDn}{PgDn}{PgDn}{Enter}", make_date(2025, 11, 30), "2026.02.28"},
  };
  for (const Case& c : cases) {
    // The Enter of the popup moves to the next field: "y" goes there.
    DateScreen s(std::string(c.keys) + "y{Enter}", c.start);
    EXPECT_EQ(s.form.read(), ui::ReadResult::Accepted) << c.keys;
    EXPECT_EQ(xbase::dtoc(s.date.date), c.chosen) << c.keys;
    EXPECT_EQ(s.next.str, "y  ") << c.keys;
  }
}

TEST(CalendarReader, EnterOnADateThatDoesNotExistOpensThePopup) {
  // 2025.02.30 cannot be kept: Enter opens the calendar on the date the
  // field was entered with.
  DateScreen s("20250230{Enter}{Right}{Enter}z{Enter}", make_date(2025, 2, 10));
  EXPECT_EQ(s.form.read(), ui::ReadResult::Accepted);
  EXPECT_EQ(xbase::dtoc(s.date.date), "2025.02.11");
  EXPECT_EQ(s.next.str, "z  ");
}

TEST(CalendarPopup, OpensBelowOrAboveTheField) {
  struct Case {
    int row, col, top, left;
  } cases[] = {{20, 30, 11, 18}, {5, 30, 6, 18}, {13, 5, 14, 1}, {14, 80, 5, 47}};
  for (const Case& c : cases) {
    EXPECT_EQ(ui::calendar_top(c.row), c.top) << c.row;
    EXPECT_EQ(ui::calendar_left(c.col), c.left) << c.col;
  }
}

TEST(CalendarPopup, DrawsTheMonthFromSundayAndRestoresTheScreen) {
  Harness h("{Enter}");
  h.con.say(7, 20, "under the box");
  bool cancelled = true;
  // 1 May 2025 is a Thursday.
  std::int32_t got = ui::POPUPCAL(h.con, 5, 10, make_date(2025, 5, 1), &cancelled);
  EXPECT_EQ(got, make_date(2025, 5, 1));
  EXPECT_FALSE(cancelled);
  const Screen& shown = h.dev.shown();  // the last screen shown, popup open
  EXPECT_EQ(utf(shown.read_row(5, 10, 42)), "╔════════  2025  Május  ════════╗");
  EXPECT_EQ(utf(shown.read_row(6, 10, 42)), "║    V   H   K  Sz  Cs   P  Sz  ║");
  EXPECT_EQ(utf(shown.read_row(7, 10, 42)), "║                    1   2   3  ║");
  EXPECT_EQ(utf(shown.read_row(8, 10, 42)), "║    4   5   6   7   8   9  10  ║");
  EXPECT_EQ(shown.at(7, 29).attr, make_attr(15, 1));  // the current day
  EXPECT_EQ(shown.at(8, 13).attr, make_attr(4, 3));   // a Sunday
  EXPECT_EQ(shown.at(8, 17).attr, make_attr(0, 3));
  EXPECT_EQ(h.text(7, 20, 13), "under the box");
}

TEST(CalendarPopup, EscReturnsTheStartingDate) {
  Harness h("{Right}{Right}{PgDn}{Esc}");
  bool cancelled = false;
  EXPECT_EQ(ui::POPUPCAL(h.con, 1, 1, make_date(2025, 3, 15), &cancelled), make_date(2025, 3, 15));
  EXPECT_TRUE(cancelled);
}

TEST(CalendarPopup, MouseClicksMoveAndDoubleClickChooses) {
  // Click on 9 May (a Friday: columns 33-35), then double click on 14 May.
  Harness h("{Click 8,34}{Enter}");
  bool cancelled = false;
  EXPECT_EQ(ui::POPUPCAL(h.con, 5, 10, make_date(2025, 5, 1), &cancelled), make_date(2025, 5, 9));
  Harness d("{DClick 9,26}");
  EXPECT_EQ(ui::POPUPCAL(d.con, 5, 10, make_date(2025, 5, 1), &cancelled), make_date(2025, 5, 14));
  Harness r("{Right}{RClick 1,1}");
  EXPECT_EQ(ui::POPUPCAL(r.con, 5, 10, make_date(2025, 5, 1), &cancelled), make_date(2025, 5, 1));
  EXPECT_TRUE(cancelled);
}
