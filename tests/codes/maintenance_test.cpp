// The maintenance browses: the posting table rebuilt from the return's
// form description (keeping the clerk's accounts when asked) and edited in
// place, and the month tables of the 08 return cleaned up on leaving.
#include "codes/maintenance.h"

#include <filesystem>

#include "screen_fixture.h"
#include "ui/session.h"
#include "ui/table_list.h"
#include "xbase/codepage.h"

using namespace xbase::literals;
using codes_test::T;

namespace {

std::vector<dbf::Field> kontir_fields() {
  return {{"MSOR", 'C', 4, 0, 0},     {"DO", 'C', 1, 0, 0},        {"SZ1", 'C', 20, 0, 0},
          {"JEL", 'C', 1, 0, 0},      {"FKSZAM", 'C', 8, 0, 0},    {"ELLENSZLA", 'C', 8, 0, 0},
          {"KF", 'C', 1, 0, 0},       {"FELONEV", 'C', 10, 0, 0},  {"LJ", 'C', 1, 0, 0},
          {"BJ", 'C', 1, 0, 0},       {"CSOP", 'C', 3, 0, 0}};
}

using Row = std::vector<std::pair<std::string, xbase::Value>>;

Row posting(const char* msor, const char* d, const char* jel, const char* fk, const char* ell) {
  return {{"MSOR", T(msor)}, {"DO", T(d)}, {"SZ1", T("sor")}, {"JEL", T(jel)}, {"FKSZAM", T(fk)}, {"ELLENSZLA", T(ell)}};
}

class Kontir : public codes_test::Screens {
 protected:
  void SetUp() override {
    Screens::SetUp();
    // The form description: three rows with a posting mark, one without.
    std::vector<dbf::Field> d08a = kontir_fields();
    d08a.push_back({"ADOZ", 'C', 3, 0, 0});
    make(common + "/d2508a.dbf", d08a,
         {posting("0001", "a", "T", "111", "11"), posting("0002", "b", "K", "222", ""),
          posting("0003", "c", "", "333", ""), posting("0004", "d", "T", "444", "44")});
  }
  // The clerk's table: row 0001a with own accounts, 0002b as the form has
  // it, and 0009z that the form no longer has.
  void clerks_table() {
    make(common + "/kontir25.dbf", kontir_fields(),
         {posting("0001", "a", "K", "9999", "8888"), posting("0002", "b", "K", "222", ""),
          posting("0009", "z", "T", "777", "77")});
  }
  struct Line {
    std::string key, jel, fk, ell;
  };
  std::vector<Line> lines(const std::string& file) {
    auto t = open(common + "/" + file);
    EXPECT_TRUE(t);
    std::vector<Line> out;
    if (!t) return out;
    for (dbf::Status s = t->go_top(); s == dbf::Status::kOk && !t->eof(); s = t->skip(1))
      out.push_back({text(*t, "MSOR") + text(*t, "DO"), text(*t, "JEL"), std::string(xbase::rtrim(text(*t, "FKSZAM"))),
                     std::string(xbase::rtrim(text(*t, "ELLENSZLA")))});
    return out;
  }
  // Nothing of this process's work files stays behind.
  void no_work_files() {
    for (const auto& e : std::filesystem::directory_iterator(common))
      EXPECT_EQ(e.path().filename().string().find('_'), std::string::npos) << e.path();
  }
};

TEST_F(Kontir, KeepingAccountsTakesTheClerksAccountsForRowsThatStillExist) {
  keys("");
  clerks_table();
  ASSERT_TRUE(codes::rebuild_kontir(true));
  const auto l = lines("kontir25.dbf");
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[0].key, "0001a");
  EXPECT_EQ(l[0].jel, "K");
  EXPECT_EQ(l[0].fk, "9999");
  EXPECT_EQ(l[0].ell, "8888");
  // Unchanged row, and the new row with the form's defaults.
  EXPECT_EQ(l[1].key, "0002b");
  EXPECT_EQ(l[1].fk, "222");
  EXPECT_EQ(l[2].key, "0004d");
  EXPECT_EQ(l[2].jel, "T");
  EXPECT_EQ(l[2].fk, "444");
  EXPECT_EQ(l[2].ell, "44");
  // The old table is kept as it was.
  const auto old = lines("rontir25.dbf");
  ASSERT_EQ(old.size(), 3u);
  EXPECT_EQ(old[2].key, "0009z");
  EXPECT_TRUE(messages.empty());
  no_work_files();
}

TEST_F(Kontir, FreshRebuildTakesTheFormsAccounts) {
  keys("");
  clerks_table();
  ASSERT_TRUE(codes::rebuild_kontir(false));
  const auto l = lines("kontir25.dbf");
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[0].jel, "T");
  EXPECT_EQ(l[0].fk, "111");
  EXPECT_FALSE(exists(common + "/rontir25.dbf"));
  no_work_files();
}

TEST_F(Kontir, MadeWhenMissing) {
  keys("");
  ASSERT_TRUE(codes::rebuild_kontir(true));
  EXPECT_EQ(lines("kontir25.dbf").size(), 3u);
  no_work_files();
}

TEST_F(Kontir, RefusedWhileAnotherStationHasTheTable) {
  keys("", true);
  clerks_table();
  test_common::OtherStation other(common + "/kontir25.dbf");
  ASSERT_TRUE(other.ready());
  EXPECT_FALSE(codes::rebuild_kontir(true));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(utf(messages[0]), "Más matatja!  kontir25.dbf");
  const auto l = lines("kontir25.dbf");
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[2].key, "0009z");
  EXPECT_FALSE(exists(common + "/rontir25.dbf"));
  no_work_files();
}

TEST_F(Kontir, MissingFormDescriptionLeavesTheTableAlone) {
  keys("");
  clerks_table();
  std::filesystem::remove(common + "/d2508a.dbf");
  EXPECT_FALSE(codes::rebuild_kontir(false));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("d2508a"), std::string::npos) << utf(messages[0]);
  EXPECT_EQ(lines("kontir25.dbf").size(), 3u);
  no_work_files();
}

TEST_F(Kontir, BrowseEditsOnlyThePostingColumnsInPlace) {
  clerks_table();
  // "Módosítás" is offered first. An "x" on the row number is ignored; on
  // JEL the clerk's "K" becomes "T" and the cursor moves on to FKSZAM,
  // which takes 5555.
  keys("{Enter}x{Right}{Right}{Right}T{Enter}5555{Enter}{Esc}");
  const int before = store::areas().current();
  EXPECT_TRUE(codes::KONTIRBE());
  EXPECT_EQ(store::areas().area_of("kontir"), 0);  // closed again
  EXPECT_EQ(store::areas().current(), before);
  EXPECT_EQ(ui::named_int("ALLOMANY"), 5);  // the cost centres are current
  auto t = open(common + "/kontir25.dbf");
  ASSERT_TRUE(t);
  EXPECT_EQ(field(*t, 1, "MSOR"), "0001");
  EXPECT_EQ(field(*t, 1, "JEL"), "T");
  EXPECT_EQ(field(*t, 1, "FKSZAM"), "5555    ");
  EXPECT_EQ(field(*t, 1, "ELLENSZLA"), "8888    ");
  EXPECT_TRUE(messages.empty());
}

TEST_F(Kontir, ListSaysPrintingIsNotAvailableWhileTheListRoutineIsMissing) {
  clerks_table();
  keys("{Right}{Enter}{Enter}");  // "Lista", then the notice's key
  EXPECT_FALSE(ui::has_operation("LISTA"));
  EXPECT_FALSE(codes::KONTIRBE());
  EXPECT_EQ(store::areas().area_of("kontir"), 0);
}

// ---- the month tables of the 08 return ----

class MonthTables : public codes_test::Screens {};

TEST_F(MonthTables, LeavingDeletesRowsWithoutMonthAndReportsBadMonths) {
  struct Case {
    const char* stem;
    bool (*screen)();
  } cases[] = {{"szkhjc", codes::SZKSZHK}, {"telrep", codes::TELREPBE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stem);
    make(company, std::string(c.stem) + "25.dbf",
         {{{"HONAP", T("01")}, {"KTGHELY", T("K1")}},
          {{"HONAP", T("  ")}, {"KTGHELY", T("K2")}},
          {{"HONAP", T("13")}, {"KTGHELY", T("K3")}},
          {{"HONAP", T("3")}, {"KTGHELY", T("K4")}}});
    messages.clear();
    keys("{Esc}");
    EXPECT_TRUE(c.screen());
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(utf(messages[0]), "13 A hónap két karakter legyen!");
    EXPECT_EQ(utf(messages[1]), "3  A hónap két karakter legyen!");
    // Packed in local mode: the blank month is gone for good.
    auto t = open(company + "/" + c.stem + "25.dbf");
    ASSERT_TRUE(t);
    ASSERT_EQ(t->reccount(), 3u);
    EXPECT_EQ(field(*t, 1, "KTGHELY"), "K1      ");
    EXPECT_EQ(field(*t, 2, "KTGHELY"), "K3      ");
    EXPECT_EQ(store::areas().area_of(c.stem), 0);
  }
}

TEST_F(MonthTables, AnEmptyTableStartsWithOneRowThatGoesWhenLeftBlank) {
  make(company, "szkhjc25.dbf");
  // The first row is there to be typed into: "01" goes into HONAP.
  keys("01{Enter}{Esc}");
  EXPECT_TRUE(codes::SZKSZHK());
  auto t = open(company + "/szkhjc25.dbf");
  ASSERT_TRUE(t);
  ASSERT_EQ(t->reccount(), 1u);
  EXPECT_EQ(field(*t, 1, "HONAP"), "01");
  messages.clear();
  std::filesystem::remove(company + "/szkhjc25.dbf");
  make(company, "szkhjc25.dbf");
  keys("{Esc}");
  EXPECT_TRUE(codes::SZKSZHK());
  t = open(company + "/szkhjc25.dbf");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->reccount(), 0u);
  EXPECT_TRUE(messages.empty());
}

TEST_F(MonthTables, NetworkModeDeletesWithoutPacking) {
  make(company, "telrep25.dbf", {{{"HONAP", T("02")}}, {{"HONAP", T("  ")}}});
  keys("{Esc}", true);
  EXPECT_TRUE(codes::TELREPBE());
  auto t = open(company + "/telrep25.dbf");
  ASSERT_TRUE(t);
  ASSERT_EQ(t->reccount(), 2u);
  ASSERT_EQ(t->go_to(2), dbf::Status::kOk) << t->last_error();
  EXPECT_TRUE(t->deleted());
  ASSERT_EQ(t->go_to(1), dbf::Status::kOk) << t->last_error();
  EXPECT_FALSE(t->deleted());
}

TEST_F(MonthTables, ATableHeldByAnotherStationIsReportedInLocalMode) {
  make(company, "szkhjc25.dbf", {{{"HONAP", T("02")}}});
  test_common::OtherStation other(company + "/szkhjc25.dbf");
  ASSERT_TRUE(other.ready());
  keys("{Esc}");
  EXPECT_FALSE(codes::SZKSZHK());
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(utf(messages.back()), "Más matatja!  szkhjc25.dbf");
  EXPECT_EQ(store::areas().area_of("szkhjc"), 0);
}

// ---- the common tables ----

TEST_F(MonthTables, PensionFundsAndFeorAreEditedInTheirCommonTables) {
  make(common, "mnypenz.dbf", {{{"NYPKOD", T("0001")}}});
  keys("X{Enter}{Esc}");
  EXPECT_TRUE(codes::NYPENZBE());
  auto t = open(common + "/mnypenz.dbf");
  ASSERT_TRUE(t);
  EXPECT_EQ(field(*t, 1, "NYPKOD"), "X001");
  EXPECT_EQ(store::areas().area_of("mnypenz"), 0);
  // An empty fund table takes its first fund.
  std::filesystem::remove(common + "/mnypenz.dbf");
  make(common, "mnypenz.dbf");
  keys("i0002{Enter}{Esc}");
  EXPECT_TRUE(codes::NYPENZBE());
  t = open(common + "/mnypenz.dbf");
  ASSERT_TRUE(t);
  ASSERT_EQ(t->reccount(), 1u);
  EXPECT_EQ(field(*t, 1, "NYPKOD"), "0002");
  // feor11 is not there: the open fails softly.
  messages.clear();
  keys("{Esc}");
  EXPECT_FALSE(codes::FEORBE());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(utf(messages[0]).find("feor11.dbf"), std::string::npos);
}

}  // namespace
