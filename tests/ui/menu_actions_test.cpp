// What the menu tree itself does between the operations: the table it
// makes current, the questions it asks first, the items it gates.
#include <gtest/gtest.h>

#include "menu_run.h"
#include "ui/mainmenu.h"
#include "ui/menu_layout.h"

using Calls = std::vector<std::string>;

TEST(MenuTree, CodeTablesOpenThroughTheTableListAndReloadAfterwards) {
  struct {
    const char* keys;
    bool opens;
    Calls calls;
    const char* jar1;
  } cases[] = {
      {"{Down*2}", true, {"NYAKTALL:bktgh:", "BKTGHBE:bktgh:"}, "Ktg.hely"},
      {"{Down*3}", true, {"NYAKTALL:jogcim:", "JOGCIMBE:jogcim:"}, "Jogcím"},
      {"{Down*4}", true, {"NYAKTALL:levkod:", "LEVKODBE:levkod:"}, "Levonás"},
      {"{Down*5}", true, {"NYAKTALL:egyseg:", "EGYSEGBE:egyseg:"}, "Egység"},
      {"{Down*2}", false, {"NYAKTALL:bktgh:"}, ""},  // not opened: the menu stays
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.keys) + (c.opens ? "" : " fails"));
    MenuRun m(std::string("{Enter}") + c.keys + "{Enter}{F12}{Esc}{Esc}{Esc}");
    m.stub("NYAKTALL", c.opens);
    for (const char* op : {"BKTGHBE", "JOGCIMBE", "LEVKODBE", "EGYSEGBE"}) m.stub(op);
    m.run();
    EXPECT_EQ(m.calls, c.calls);
    EXPECT_EQ(utf(ui::named_text("JAR1")), c.jar1);
    ASSERT_EQ(m.snaps.size(), 1u);
    EXPECT_EQ(m.snap_has(0, " 2  Keresés, módosítás   "), c.opens);
    EXPECT_EQ(m.snap_has(0, " 4  Kontírtábla        "), c.opens && c.calls[0] == "NYAKTALL:bktgh:");
  }
}

TEST(MenuTree, EmployeeRecordMenuNamesTheYearAndGatesTheEfoReturn) {
  for (bool efo : {true, false}) {
    SCOPED_TRACE(efo);
    MenuRun m("{Enter}{Enter}{F12}6{Esc}{Esc}{Esc}");
    ui::set_named_flag("EFOBEJ", efo);
    m.stub("T1042E");
    m.run();
    ASSERT_EQ(m.snaps.size(), 1u);
    EXPECT_TRUE(m.snap_has(0, " 5  25T1041 bejelent.XML "));
    EXPECT_TRUE(m.snap_has(0, " 6  25T1042E bejelentés  "));
    EXPECT_EQ(m.calls, efo ? Calls{"T1042E:dolgozo:"} : Calls{});
    EXPECT_EQ(ui::named_int("MAXSCRN"), 5);  // five pages with the benefits module
  }
}

TEST(MenuTree, ClosingAnIntraMonthListAsksBiztosWithNemFirst) {
  struct {
    const char* answer;
    Calls calls;
  } cases[] = {
      {"{Enter}", {}},
      {"{Esc}", {}},
      {"{Left}{Enter}", {"ESELEZAR:eseti:"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    MenuRun m(std::string("{Right}{Enter}4{F12}") + c.answer + "{Esc}{Esc}");
    m.stub("ESELEZAR");
    m.run();
    EXPECT_EQ(m.calls, c.calls);
    ASSERT_EQ(m.snaps.size(), 1u);
    EXPECT_EQ(m.snap(0, 29, 0, 19), "Biztos:  Igen   Nem");
  }
}

TEST(MenuTree, RightsLevelFourKeepsOnlyTheListsAndTheMonthClose) {
  struct {
    const char *rights, *key;
    bool halo, guard;
    Calls calls;
    bool back_on_top;
  } cases[] = {
      {"4", "1", false, true, {}, true},
      {"2", "1", false, true, {"EVVEGI::"}, false},
      {"4", "4", false, true, {"NYOMI::"}, false},
      {"4", "6", false, true, {"UJHO::"}, false},
      {"2", "6", true, false, {"HOZARKARBAN::"}, false},  // someone else is in
      {"2", "6", true, true, {"HOZARKARBAN::", "UJHO::"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.rights) + c.key);
    MenuRun m(std::string("{Right*6}{Enter}") + c.key + "{F12}{Esc}{Esc}");
    ui::set_named_text("JOGSZ", c.rights);
    ui::set_named_flag("HALO", c.halo);
    for (const char* op : {"EVVEGI", "NYOMI", "UJHO"}) m.stub(op);
    m.stub("HOZARKARBAN", c.guard);
    m.run();
    EXPECT_EQ(m.calls, c.calls);
    ASSERT_EQ(m.snaps.size(), 1u);
    EXPECT_EQ(m.snap_has(0, " 1  Év végi szja feladatok      ►"), !c.back_on_top);
  }
}

TEST(MenuTree, MonthCloseLabelInDecember) {
  for (const char* ho : {"11", "12"}) {
    MenuRun m("{Right*6}{Enter}{F12}{Esc}{Esc}");
    ui::set_named_text("HO", ho);
    m.run();
    EXPECT_TRUE(m.snap_has(0, std::string(ho) == "12" ? " 6  Hónap zárása / új év kezdése "
                                                      : " 6  Hónap zárása                 "));
  }
}

TEST(MenuTree, F5RunsTheLeaversSummaryOnlyInThePayrollMenu) {
  MenuRun m("{Right*4}{Enter}{F5}{Esc}{F5}{Esc}");
  m.stub("KILOSSZEV");
  m.run();
  EXPECT_EQ(m.calls, (Calls{"KILOSSZEV:rendsz:"}));
  EXPECT_FALSE(m.con.keyboard().bound(term::fkey(5)));
}

TEST(MenuTree, FlatRateMenuOnlyInTheLastMonthOfAQuarter) {
  struct {
    const char* ho;
    bool vevall;
    bool opens;
    Calls calls;
  } cases[] = {
      {"03", true, true, {"ATALANY:rendsz:A", "ATALANY:rendsz:DM", "ATALANY:rendsz:BCL"}},
      {"02", true, false, {"LEZARTHO:rendsz:", "RENDSZFEL:rendsz:"}},
      {"03", false, false, {"LEZARTHO:rendsz:", "RENDSZFEL:rendsz:"}},  // not listed
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.ho) + (c.vevall ? " listed" : ""));
    MenuRun m("{Right*4}{Enter}7x{Wait}{F12}1{Esc}{Esc}{Esc}");  // {Wait}: the message drops keys typed ahead
    ui::set_named_text("HO", c.ho);
    ui::set_named_flag("VEVALL", c.vevall);
    ui::set_named_flag("CAEVES", true);
    m.stub("ATALANY");
    m.stub("LEZARTHO", false);
    m.stub("RENDSZFEL");
    m.run();
    ASSERT_EQ(m.snaps.size(), 1u);
    EXPECT_EQ(m.snap_has(0, " 1  Számfejtés       "), c.opens);
    EXPECT_EQ(m.snap_has(0, "7  Átalányadózó e.v.     ►"), c.vevall);
    EXPECT_EQ(m.dev.ever_shown_at(29, 0, "03,06,09,12 hónapban"), !c.opens && c.vevall);  // ALU, not the centred message
    EXPECT_EQ(m.calls, c.calls);
    if (c.opens) {
      EXPECT_EQ(ui::named_int("NEGYEDEV"), 1);
    }
  }
}

TEST(MenuTree, CalculationOfAClosedMonthAsksFolytatjaWithNemFirst) {
  struct {
    bool closed;
    const char* answer;
    bool runs;
  } cases[] = {{false, "", true}, {true, "{Enter}", false}, {true, "{Left}{Enter}", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    MenuRun m(std::string("{Right*4}{Enter}1") + c.answer + "{Esc}{Esc}");
    m.stub("LEZARTHO", c.closed);
    std::string page_name;
    int pages = 0;
    ui::register_operation("RENDSZFEL", [&] {
      page_name = utf(ui::named_text("AKTNEV"));
      pages = ui::named_int("MAXSCRN");
      return true;
    });
    m.stubbed.push_back("RENDSZFEL");
    m.run();
    EXPECT_EQ(m.dev.ever_shown("Lezárt hónap számfejtését matatja! Adatszolgáltatás, feladás változhat!"), c.closed);
    EXPECT_EQ(page_name, c.runs ? "Számfejtés" : "");
    EXPECT_EQ(pages, c.runs ? 1 : 0);
  }
}

TEST(MenuTree, TimeFrameEntryAsksTheNameFirst) {
  struct {
    const char* typed;
    bool found;
    Calls calls;
    bool nincs;
  } cases[] = {
      {"Kovács{Enter}", true, {"NEVKERES:idoker:", "IKERET:idoker:"}, false},
      {"Kovács  {Enter}", false, {"NEVKERES:idoker:"}, true},
      {"{Enter}{Esc}", true, {}, false},  // an empty name is asked again
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    MenuRun m(std::string("{Right*3}{Enter}1") + c.typed + "x{Wait}{Esc}{Esc}");
    for (const char* op : {"IKJELNYIT", "IKJELZAR", "IKSZUR", "IKSZURKI", "IKERET"}) m.stub(op);
    m.stub("NEVKERES", c.found);
    m.run();
    Calls seen;
    for (const auto& call : m.calls)
      if (call.rfind("IK", 0) != 0 || call.rfind("IKERET", 0) == 0) seen.push_back(call);
    EXPECT_EQ(seen, c.calls);
    EXPECT_EQ(m.dev.ever_shown("Kovács nincs!"), c.nincs);
    if (!c.calls.empty()) {
      EXPECT_EQ(utf(ui::named_text("KERESNEV")), "Kovács");
    }
    EXPECT_EQ(ui::named_text("AKTALL"), "rendsz");  // the payroll table is current again
  }
}

TEST(Menuz, EmptyLabelsAreSkippedAndTheChoiceIsThePairsNumber) {
  MenuRun m("{Down}{Enter}");
  ui::set_named_int("MENU0", 1);
  int choice = 1;
  ui::MENUZ(2, choice, 'N', 'N', {{cp(" 1  Nyomtatás "), "a"}, {"", ""}, {cp(" 3  Törlés    "), "c"}});
  EXPECT_EQ(choice, 3);
  // Placed under the top item: MEO(1) + 2, the first item at row 5.
  const int col = ui::menu_layout().meo[1] + 2;
  EXPECT_EQ(utf(m.con.screen().read_row(7, col, col + 13)), " 3  Törlés    ");

  choice = 1;
  ui::MENUZ(2, choice, 'N', 'N', {{cp(" Csak cím "), ""}});  // one label: the box only
  EXPECT_EQ(choice, 0);
  EXPECT_TRUE(m.dev.script_done());
}
