#include <gtest/gtest.h>

#include "harness.h"
#include "ui/browse.h"
#include "ui/choice.h"

using namespace term;
using xbase::Value;

namespace {

ui::VectorRowSource absences(int n) {
  std::vector<std::vector<Value>> rows;
  for (int i = 1; i <= n; ++i)
    rows.push_back({Value::text(i % 2 ? "SZ" : "BE"), Value::number(i, 0, 2), Value::number(i + 1, 0, 2)});
  ui::VectorRowSource src({"KIESO", "KIESK", "KIESV"}, std::move(rows));
  src.set_blank_row({Value::text("  "), Value::number(0, 0, 2), Value::number(0, 0, 2)});
  return src;
}

}  // namespace

TEST(Browse, MovesByItselfAndHandsOtherKeysToTheHandler) {
  Harness h("{Down}{Down}{PgDn}{Up}{Right}x{Ctrl+PgUp}y{Esc}");
  auto src = absences(20);
  ui::Browse b(h.con, src, 3, 1, 10, 60);  // six data rows
  std::vector<std::string> seen;
  b.set_handler([&](ui::Browse& br, ui::BrowseEvent e, Key k) {
    if (e == ui::BrowseEvent::Key && k == K_ESC) return ui::BrowseAction::Stop;
    seen.push_back(std::string(1, static_cast<char>(k)) + std::to_string(br.source().bookmark()) + ":" +
                   std::to_string(br.column()));
    return ui::BrowseAction::Continue;
  });
  b.run();
  EXPECT_EQ(seen, (std::vector<std::string>{"x8:2", "y1:2"}));
}

TEST(Browse, RunningIntoTheBottomAsksTheHandlerWhichMayAppend) {
  // "Nem" at the first question, "Igen" at the second, then 7 typed into
  // the new row's first column.
  Harness h("{Down}{Down}n{Down}i{Home}7{Enter}{Esc}");
  auto src = absences(2);
  ui::Browse b(h.con, src, 3, 1, 10, 60);
  int asked = 0;
  b.set_handler([&](ui::Browse& br, ui::BrowseEvent e, Key k) {
    if (e == ui::BrowseEvent::HitBottom) {
      ++asked;
      ui::RowChoice q;
      q.text = cp("Uj rekord:");
      q.choices = {"Igen", "Nem"};
      q.start = 2;
      if (ui::choose_on_row(br.console(), q) == 1) br.append_row();
      return ui::BrowseAction::Continue;
    }
    if (k == K_ESC) return ui::BrowseAction::Stop;
    if (is_char_key(k)) {
      br.edit_cell(k);
      br.move_right();
    }
    return ui::BrowseAction::Continue;
  });
  b.run();
  EXPECT_EQ(asked, 2);
  ASSERT_EQ(src.rows().size(), 3u);
  EXPECT_EQ(src.rows()[2][0].str, "7 ");
  EXPECT_EQ(b.column(), 2);
}

TEST(Browse, CellEditUsesTheMaskAndRefusedValuesStayInTheCell) {
  // Confirm mode: a full cell waits for Enter; after the refusal the cursor
  // is where it was, so Home goes back to retype.
  Harness h("{Right}{Enter}{Ctrl+Y}45{Enter}{Home}12{Enter}{Esc}");
  auto src = absences(3);
  ui::Browse b(h.con, src, 3, 1, 10, 60);
  b.add_column({0, "Ok", "!!"});
  b.add_column({1, "Kezd", "99"});
  std::vector<ui::CellEdit> results;
  b.set_handler([&](ui::Browse& br, ui::BrowseEvent, Key k) {
    if (k == K_ESC) return ui::BrowseAction::Stop;
    if (k == K_ENTER) results.push_back(br.edit_cell(K_NONE, [](ui::Form& f) {
      double day = f.current()->var->num;
      return day >= 1 && day <= 31;  // a day of the month
    }));
    return ui::BrowseAction::Redraw;
  });
  b.run();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0], ui::CellEdit::Stored);
  EXPECT_EQ(src.rows()[0][1].num, 12);
  EXPECT_EQ(h.text(5, 1, 7), "SZ│12  ");
}

TEST(Browse, PgUpPgDnBindingsAreOffWhileBrowsingAndComeBack) {
  Harness h("{PgDn}{Esc}{PgDn}");
  int form_confirms = 0;
  h.con.keyboard().bind(K_PGDN, [&](Key) { ++form_confirms; });
  auto src = absences(30);
  ui::Browse b(h.con, src, 3, 1, 10, 60);
  b.set_handler([&](ui::Browse& br, ui::BrowseEvent e, Key k) {
    EXPECT_FALSE(br.console().keyboard().bound(K_PGDN));
    return e == ui::BrowseEvent::Key && k == K_ESC ? ui::BrowseAction::Stop : ui::BrowseAction::Continue;
  });
  b.run();
  EXPECT_EQ(src.bookmark(), 7);  // one page of six rows down
  EXPECT_TRUE(h.con.keyboard().run_binding(h.con.wait_key()));
  EXPECT_EQ(form_confirms, 1);
}

TEST(Browse, AnEmptySourceIsReportedAndClicksOutsideAreHarmless) {
  Harness h("{Click 0,0}{Click 29,95}{Down}{Enter}");
  ui::VectorRowSource empty({"A"}, {});
  ui::Browse b(h.con, empty, 3, 1, 10, 60);
  std::vector<ui::BrowseEvent> events;
  b.set_handler([&](ui::Browse&, ui::BrowseEvent e, Key k) {
    events.push_back(e);
    return k == K_ENTER ? ui::BrowseAction::Stop : ui::BrowseAction::Continue;
  });
  b.run();
  EXPECT_EQ(events, (std::vector<ui::BrowseEvent>{ui::BrowseEvent::Empty, ui::BrowseEvent::HitBottom,
                                                  ui::BrowseEvent::Key}));
}

TEST(Browse, AScrollMaskSetsTheColumnWidthEvenWhenTheRowsComeLater) {
  // A 60-character text shown through "@S28" under a short heading: the
  // column is 28 wide, and so the next column starts after 28 cells and a
  // bar, whether the browse starts with a row or gets it by appending.
  for (bool starts_empty : {false, true}) {
    SCOPED_TRACE(starts_empty);
    Harness h("{Esc}");
    const Value blank = Value::text(std::string(60, ' '));
    std::vector<std::vector<Value>> rows;
    if (!starts_empty) rows.push_back({Value::text(std::string(60, 'a')), Value::text("X")});
    ui::VectorRowSource src({"VEGZNEV", "OK"}, std::move(rows));
    src.set_blank_row({blank, Value::text(" ")});
    ui::Browse b(h.con, src, 3, 1, 10, 90);
    b.add_column({0, "okirat", "@S28"});
    b.add_column({1, "Ok", ""});
    b.set_handler([](ui::Browse& br, ui::BrowseEvent e, Key k) {
      if (e == ui::BrowseEvent::Empty) br.append_row();
      return k == K_ESC ? ui::BrowseAction::Stop : ui::BrowseAction::Continue;
    });
    b.run();
    EXPECT_EQ(h.text(3, 1, 31), "okirat                      │Ok");
    EXPECT_EQ(h.text(5, 29, 1), "│");
  }
}
