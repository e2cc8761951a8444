#include <gtest/gtest.h>

#include <map>

#include "menu_run.h"
#include "term/screen.h"
#include "ui/mainmenu.h"
#include "ui/menu.h"
#include "ui/named_values.h"
#include "ui/session.h"
#include "xbase/memvar.h"

using namespace term;


TEST(MainMenu, EveryTopItemOpensItsMenuAndComesBack) {
  struct {
    int rights;  // Right presses from " Törzsadatok "
    const char* first;
    const char* back;
  } cases[] = {
      {0, " 1  Dolgozók adatai      ►", " 0  Előző menü            "},
      {1, " 1  Felvitel             ", " 7  Efo kimutatások   ► "},
      {2, " 1  EB számfejtés       ", " 0  Előző menü          "},
      {3, " 1  Időkeret beosztás  ", " 2  Időkeret lista    ►"},
      {4, " 1  Bérszámfejtés          ", " 4  Bérelemek, közteher   ►"},
      {5, " 1  Adatszolg, bérfeladás ►", " 0  Előző menü             "},
      {6, " 1  Év végi szja feladatok      ►", " 6  Hónap zárása                 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    MenuRun m("{Right*" + std::to_string(c.rights) + "}{Enter}{F12}{Esc}{F12}{Esc}");
    for (const char* op : {"NYAKTALL", "ZAKTALL", "IKJELNYIT", "IKJELZAR", "IKSZUR", "IKSZURKI"}) m.stub(op);
    m.run();
    ASSERT_EQ(m.snaps.size(), 2u);
    EXPECT_TRUE(m.snap_has(0, c.first));
    EXPECT_TRUE(m.snap_has(0, c.back));
    EXPECT_FALSE(m.snap_has(1, c.first));  // closed again, the top menu waits
    EXPECT_EQ(m.snap(1, 2, 4, 13), " Törzsadatok ");
    EXPECT_EQ(ui::named_int("MENU0", -1), 0);  // left with Esc
  }
}

TEST(MainMenu, TopMenuLabelsColumnsAndTheDimmedEb) {
  MenuRun m("{F12}{Right}{Right}{F12}{Esc}");
  ui::set_named_flag("CTBS", false);
  ui::set_named_int("MENU0", 1);
  m.run();
  ASSERT_EQ(m.snaps.size(), 2u);
  // Each item two columns after the previous one, the first at column 4.
  EXPECT_EQ(m.snap(0, 2, 0, 94), "     Törzsadatok    Eseti    EB    Időkeret    Bérelszámolás    Kimutatások  "
                                 "  Egyéb    Vége  ");
  const Attr m1 = parse_colors("+g/n,w+/gr,n,n,g+/gr")[ColorSlot::Standard];
  EXPECT_EQ(m.snaps[0].at(2, 28).attr, ui::dimmed(m1));  // " EB " cannot be chosen
  // Two Right presses from " Törzsadatok " skip " EB ": " Időkeret " is lit.
  EXPECT_EQ(m.snaps[1].at(2, 34).attr, parse_colors("+g/n,w+/gr")[ColorSlot::Enhanced]);
  EXPECT_NE(m.snap(1, 29).find("Időkeret beosztás, napi jelenlét adatok"), std::string::npos);
}

TEST(MainMenu, LeftAndRightInADropDownOpenTheNeighbourOrDoNothing) {
  struct {
    const char* keys;
    bool ctbs;
    const char* shown;
  } cases[] = {
      {"{Right}{Enter}{Right}{F12}", false, " 1  Időkeret beosztás  "},  // " EB " skipped
      {"{Right}{Enter}{Right}{F12}", true, " 1  EB számfejtés       "},
      {"{Right}{Enter}{Left}{F12}", true, " 1  Dolgozók adatai      ►"},
      {"{Enter}{Left}{F12}", true, " 1  Dolgozók adatai      ►"},                 // 'N': stays
      {"{Right*6}{Enter}{Right}{F12}", true, " 1  Év végi szja feladatok      ►"},  // 'N' again
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    MenuRun m(std::string(c.keys) + "{Esc}{Esc}");
    ui::set_named_flag("CTBS", c.ctbs);
    for (const char* op : {"NYAKTALL", "ZAKTALL", "IKJELNYIT", "IKJELZAR", "IKSZUR", "IKSZURKI"}) m.stub(op);
    m.run();
    ASSERT_EQ(m.snaps.size(), 1u);
    EXPECT_TRUE(m.snap_has(0, c.shown));
  }
}

TEST(MainMenu, SecondLevelMenusStandBesideTheFirstAndByTheirLength) {
  struct {
    const char* keys;
    const char* label;
    int row, col;
  } cases[] = {
      // Under " Törzsadatok ": right of the first level (4 + 25 + 1), eight
      // items start at row 6.
      {"{Enter}{Enter}", " 1  Felvitel ", 6, 30},
      // Under " Bérelszámolás " (first level at 46): to the left of it.
      // Nine items start at row 5, five at 23 - 10 - 2.
      {"{Right*4}{Enter}{Down*4}{Enter}", " 1  Levonások jogcímenként ", 5, 46 - 28 - 1},
      {"{Right*4}{Enter}{Down*3}{Enter}", " 1  Alap-, törzsbér ", 11, 46 - 20 - 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    MenuRun m(std::string(c.keys) + "{F12}{Esc}{Esc}{Esc}");
    m.run();
    ASSERT_EQ(m.snaps.size(), 1u);
    const std::string label = c.label;
    EXPECT_EQ(m.snap(0, c.row, c.col, utf8_len(label)), label);
  }
}

TEST(MainMenu, AnOperationNobodyRegisteredSaysItIsNotAvailable) {
  MenuRun m("{Enter}{Down*6}{Enter}{Enter}{F12}{Esc}{Esc}");
  m.run();
  EXPECT_TRUE(m.dev.ever_shown("Ez a funkció még nem érhető el."));
  EXPECT_TRUE(m.dev.ever_shown("VALTOZAS"));
  ASSERT_EQ(m.snaps.size(), 1u);
  EXPECT_TRUE(m.snap_has(0, " 7  Változások leírása    "));  // back in the menu
  EXPECT_FALSE(m.snap_has(0, "VALTOZAS"));
}

TEST(MainMenu, VegeEndsTheLoop) {
  MenuRun m("{Left}{Enter}");  // wraps round from " Törzsadatok " to " Vége "
  m.run();
  EXPECT_EQ(ui::named_int("MENU0"), 8);
  EXPECT_TRUE(m.dev.script_done());
}

TEST(MainMenu, ArrowToTheNeighbourSurvivesAMessageWhileTheMenuCloses) {
  // ZAKTALL is not registered: closing " EB " shows the not-available box,
  // which "x" closes; the Right and Enter left for the top menu still open
  // " Időkeret ".
  MenuRun m("{Right*2}{Enter}{Right}x{F12}{Esc}{Esc}");
  for (const char* op : {"NYAKTALL", "IKJELNYIT", "IKJELZAR", "IKSZUR", "IKSZURKI"}) m.stub(op);
  m.run();
  EXPECT_TRUE(m.dev.ever_shown("ZAKTALL"));
  ASSERT_EQ(m.snaps.size(), 1u);
  EXPECT_TRUE(m.snap_has(0, " 1  Időkeret beosztás  "));
}
