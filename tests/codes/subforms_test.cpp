// The employee sub-forms: absence periods of the month, dependants and
// qualifications of one employee, the note, and the directory test.
#include "codes/subforms.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "screen_fixture.h"
#include "store/bongesz.h"
#include "xbase/codepage.h"

using namespace xbase::literals;
using codes_test::T;

namespace {

class Subforms : public codes_test::Screens {
 protected:
  void employee(const char* szemszam) { set("XSZEMSZAM", szemszam); }
  // The records of `file` (company directory) as SZEMSZAM|HONAP|code|start|end.
  std::vector<std::string> absences() {
    auto t = open(company + "/kiesok25.dbf");
    EXPECT_TRUE(t);
    std::vector<std::string> out;
    if (!t) return out;
    for (dbf::Status s = t->go_top(); s == dbf::Status::kOk && !t->eof(); s = t->skip(1))
      out.push_back(std::string(xbase::rtrim(text(*t, "SZEMSZAM"))) + "|" + text(*t, "HONAP") + "|" +
                    text(*t, "KIESO") + "|" + text(*t, "KIESK") + "|" + text(*t, "KIESV"));
    return out;
  }
  void absence_table() {
    make(company, "kiesok25.dbf",
         {{{"SZEMSZAM", T("222")}, {"HONAP", T("03")}, {"KIESO", T("SZ")}, {"KIESK", T("0301")}, {"KIESV", T("0302")}},
          {{"SZEMSZAM", T("111")}, {"HONAP", T("02")}, {"KIESO", T("BE")}, {"KIESK", T("0210")}, {"KIESV", T("0212")}}});
    // The run's index: the employee's rows of the month are found by it.
    dbf::Status st;
    std::string error;
    auto t = dbf::Table::open(company + "/kiesok25.dbf", dbf::OpenOptions{false, false}, &st, &error);
    ASSERT_TRUE(t) << error;
    ASSERT_EQ(t->create_index(company + "/kiesok25.ntx", "SZEMSZAM+HONAP", "", false, {}, &error), dbf::Status::kOk)
        << error;
  }
};

TEST_F(Subforms, AbsencesClosedUnchangedLeaveNoRecordsBehind) {
  absence_table();
  keys("{Esc}");
  employee("111");
  EXPECT_TRUE(codes::KIESOK());
  EXPECT_EQ(absences(), (std::vector<std::string>{"222|03|SZ|0301|0302", "111|02|BE|0210|0212"}));
  EXPECT_TRUE(messages.empty());
}

TEST_F(Subforms, AbsencesOfferTenRowsAndKeepOnlyCompleteOnes) {
  absence_table();
  // Nine rows down is still inside the ten rows (no new-record question);
  // the tenth gets a whole period, the first only a code.
  keys("{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}"
       "bs{Enter}0303{Enter}0305{Enter}"
       "{Ctrl+PgUp}{Home}tp{Enter}{Esc}");
  employee("111");
  EXPECT_TRUE(codes::KIESOK());
  EXPECT_EQ(absences(),
            (std::vector<std::string>{"222|03|SZ|0301|0302", "111|02|BE|0210|0212", "111|03|BS|0303|0305"}));
}

TEST_F(Subforms, AbsencePeriodsMustBeDaysInOrder) {
  struct Case {
    const char* keys;
    const char* kept;  // the row as stored, "" when nothing stays
  } cases[] = {
      {"sz{Enter}0305{Enter}0303{Enter}{Esc}{Esc}", ""},  // the end before the start is refused
      {"sz{Enter}0230{Enter}{Esc}{Esc}", ""},             // no 30 February
      {"sz{Enter}0305{Enter}0305{Enter}{Esc}", "111|03|SZ|0305|0305"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    std::filesystem::remove(company + "/kiesok25.dbf");
    make(company, "kiesok25.dbf");
    keys(c.keys);
    employee("111");
    EXPECT_TRUE(codes::KIESOK());
    const auto rows = absences();
    if (*c.kept == 0)
      EXPECT_TRUE(rows.empty());
    else
      EXPECT_EQ(rows, std::vector<std::string>{c.kept});
  }
  EXPECT_TRUE(store::valid_mmdd("    ", 2025));
  EXPECT_TRUE(store::valid_mmdd("1231", 2025));
  EXPECT_FALSE(store::valid_mmdd("0229", 2025));
  EXPECT_FALSE(store::valid_mmdd("13 1", 2025));
}

TEST_F(Subforms, AbsencesWaitWhileTheReturnPeriodMarkIsSet) {
  absence_table();
  keys("{Esc}");
  employee("111");
  set("XAH", "H");
  EXPECT_FALSE(codes::KIESOK());
  EXPECT_EQ(absences().size(), 2u);
}

TEST_F(Subforms, DependantsAreTheEmployeesAndNewOnesGetHisNumber) {
  make(company, "evgyer25.dbf",
       {{{"GYNEV", T("Anna")}, {"SZEMSZAM", T("111")}},
        {{"GYNEV", T("Béla"_852)}, {"SZEMSZAM", T("222")}},
        {{"GYNEV", T("Cili")}, {"SZEMSZAM", T("111")}}});
  // Two rows: the second Down runs past the last one and asks for a new
  // record ("i" takes it).
  keys("{Down}{Down}i{Esc}");
  employee("111");
  EXPECT_TRUE(codes::EGYEREK());
  auto t = open(company + "/evgyer25.dbf");
  ASSERT_TRUE(t);
  ASSERT_EQ(t->reccount(), 4u);
  EXPECT_EQ(field(*t, 4, "SZEMSZAM"), "111         ");
  EXPECT_EQ(store::areas().area_of("evgyer"), 0);
}

TEST_F(Subforms, QualificationsUseTheRunsOpenTable) {
  make(company, "vegzet25.dbf",
       {{{"VEGZNEV", T("Kőműves"_852)}, {"SZEMSZAM", T("222")}}, {{"VEGZNEV", T("Ács"_852)}, {"SZEMSZAM", T("111")}}});
  keys("X{Enter}{Esc}");
  store::areas().select(0);
  ASSERT_TRUE(store::NETUSE(company + "/vegzet25", "vegzett", false, 1));
  const int area = store::areas().current();
  employee("111");
  EXPECT_TRUE(codes::VEGZETT());
  // Still open for the run; the employee's only row was the one edited.
  ASSERT_EQ(store::areas().area_of("vegzett"), area);
  dbf::Table& t = *store::areas().table(area);
  EXPECT_EQ(xbase::rtrim(field(t, 2, "VEGZNEV")), "Xcs"_852);
  EXPECT_EQ(xbase::rtrim(field(t, 1, "VEGZNEV")), "Kőműves"_852);
}

class Note : public Subforms {
 protected:
  void SetUp() override {
    Subforms::SetUp();
    make(company + "/dolgoz25.dbf", {{"SZEMSZAM", 'C', 12, 0, 0}, {"NEV", 'C', 20, 0, 0}, {"MEGJEGYZES", 'M', 10, 0, 0}},
         {{{"SZEMSZAM", T("111")}, {"NEV", T("Kiss")}}, {{"SZEMSZAM", T("222")}, {"NEV", T("Nagy")}}});
  }
  dbf::Table& dolgozo(std::uint32_t rec) {
    store::areas().select(1);
    EXPECT_TRUE(store::NETUSE(company + "/dolgoz25", "dolgozo", true, 1));
    dbf::Table& t = *store::areas().table(1);
    EXPECT_EQ(t.go_to(rec), dbf::Status::kOk) << t.last_error();
    return t;
  }
  std::string note(std::uint32_t rec) {
    auto t = open(company + "/dolgoz25.dbf");
    EXPECT_TRUE(t);
    return t ? field(*t, rec, "MEGJEGYZES") : std::string();
  }
};

TEST_F(Note, SavedOnCtrlWAndDroppedOnEsc) {
  keys("Hello{Ctrl+W}");
  dolgozo(2);
  employee("222");
  EXPECT_TRUE(codes::MEGJ());
  EXPECT_EQ(note(2), "Hello");
  keys("xyz{Esc}");
  dolgozo(2);
  employee("222");
  EXPECT_TRUE(codes::MEGJ());
  EXPECT_EQ(note(2), "Hello");
  EXPECT_EQ(note(1), "");
}

TEST_F(Note, OnlyForTheEmployeeBeingEdited) {
  keys("Hello{Ctrl+W}");
  dolgozo(1);
  employee("222");
  EXPECT_FALSE(codes::MEGJ());
  EXPECT_EQ(note(1), "");
  EXPECT_EQ(note(2), "");
}

TEST_F(Note, ARecordLockedElsewhereIsNotEdited) {
  test_common::OtherStation other(company + "/dolgoz25.dbf", {false, true});
  ASSERT_TRUE(other.ready());
  keys("Hello{Ctrl+W}", true);
  dolgozo(1);
  employee("111");
  EXPECT_FALSE(codes::MEGJ());
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(utf(messages.back()), "Más matat itt!");
  EXPECT_EQ(note(1), "");
}

TEST(Isdir, TrueOnlyForADirectoryAndTheWorkingDirectoryStays) {
  const std::filesystem::path here = std::filesystem::current_path();
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("isdir-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  { std::ofstream(dir / "file.txt") << "x"; }
  EXPECT_TRUE(codes::ISDIR(dir.string()));
  EXPECT_FALSE(codes::ISDIR((dir / "file.txt").string()));
  EXPECT_FALSE(codes::ISDIR((dir / "missing").string()));
  EXPECT_EQ(std::filesystem::current_path(), here);
  std::filesystem::remove_all(dir);
}

}  // namespace
