// The generic entry and search dialogues on small one-page subjects: what
// reaches the table, and what must not.
#include "store/dialogue.h"

#include <algorithm>

#include "../common/screen_recorder.h"
#include "../common/writes_fail.h"
#include "../ui/harness.h"
#include "store/buffer.h"
#include "store/session.h"
#include "store_fixture.h"
#include "ui/dialogs.h"
#include "ui/named_values.h"
#include "ui/session.h"
#include "ui/table_list.h"
#include "xbase/codepage.h"
#include "xbase/number.h"
#include "xbase/strings.h"

using store_test::N;
using store_test::T;
using xbase::Value;

namespace {

using Recorder = ScreenRecorder;

constexpr int kCostCentres = 5;  // table list row of `bktgh`
constexpr int kPayTitles = 6;    // `jogcim`

class Dialogue : public store_test::Company {
 protected:
  void SetUp() override {
    Company::SetUp();
    ui::Form::set_insert_mode(false);
    make(company + "/bktgh25.dbf", {{"BKTGH", 'C', 6, 0}, {"NEV", 'C', 20, 0}, {"OSSZ", 'N', 8, 0}}, rows_);
    make(company + "/jogcim25.dbf", {{"KOD", 'C', 3, 0}, {"NEV", 'C', 20, 0}},
         {{{"KOD", T("001")}, {"NEV", T(cp("Kovács Anna"))}},
          {{"KOD", T("002")}, {"NEV", T(cp("Nagy Béla"))}},
          {{"KOD", T("003")}, {"NEV", T(cp("kovácsné Éva"))}}});
    open_as("bktgh25", "bktgh");
    open_as("jogcim25", "jogcim");
    register_cost_centres();
    register_pay_titles();
  }
  void TearDown() override {
    ui::set_console(nullptr);
    Company::TearDown();
  }
  void open_as(const std::string& file, const std::string& alias) {
    store::areas().select(0);
    std::string error;
    ASSERT_EQ(store::areas().use(company + "/" + file + ".dbf", alias, dbf::OpenOptions{false, false}, &error),
              dbf::Status::kOk)
        << error;
  }
  // One page: the code (refused when empty), the name and a sum.
  void register_cost_centres() {
    store::Subject s;
    s.table_row = kCostCentres;
    s.draw_page = [this](store::PageContext& p) {
      p.con.say(4, 3, "Ktg.hely:");
      p.form.add(4, 14, "XBKTGH", store::buffer("XBKTGH")).post([this](ui::Form&) {
        ++code_checks;
        if (!xbase::alltrim(store::buffer("XBKTGH").str).empty()) return true;
        ui::ALU(cp("Kitöltendő!"));
        return false;
      });
      p.form.add(5, 14, "XNEV", store::buffer("XNEV"));
      p.form.add(6, 14, "XOSSZ", store::buffer("XOSSZ"), "99999999");
    };
    store::SearchKey code;
    code.field = "BKTGH";
    s.search_keys = {code};
    store::register_subject(std::move(s));
  }
  // Searched by a labelled header: a name prefix or an exact code.
  void register_pay_titles() {
    store::Subject s;
    s.table_row = kPayTitles;
    s.draw_page = [](store::PageContext& p) {
      p.form.add(4, 14, "XKOD", store::buffer("XKOD"));
      p.form.add(5, 14, "XNEV", store::buffer("XNEV"));
    };
    store::SearchKey name;
    name.field = "NEV";
    name.label = cp("Név:");
    name.exact = false;
    store::SearchKey code;
    code.field = "KOD";
    code.label = cp("Kód:");
    s.search_keys = {name, code};
    s.deletion = [] {
      store::DeletionCheck c;
      c.allowed = xbase::alltrim(store::buffer("XKOD").str) != "002";
      c.refusal = cp("Nem törölhető!");
      return c;
    };
    store::register_subject(std::move(s));
  }

  // Runs `dialogue` on table row `row` with the keys of `script`.
  void run(int row, const std::string& script, bool (*dialogue)(std::string_view)) {
    term::KeyScript ks = term::parse_key_script(script);
    ASSERT_TRUE(ks.ok()) << ks.error;
    dev.add_keys(ks.keys);
    ui::set_console(&con);
    ui::select_table(row);
    try {
      dialogue({});
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what() << "\n" << (dev.screens.empty() ? "" : dev.screens.back());
      return;
    }
    EXPECT_TRUE(dev.script_done()) << "keys left over";
  }
  // The field of every record of the table open under `alias`, "*" for a
  // deleted record.
  std::vector<std::string> column(const std::string& alias, const std::string& field) {
    std::vector<std::string> out;
    dbf::Table* t = store::areas().find_alias(alias);
    EXPECT_TRUE(t);
    if (!t) return out;
    EXPECT_EQ(t->go_top(), dbf::Status::kOk) << t->last_error();
    while (!t->eof()) {
        out.push_back(t->deleted() ? "*" : utf(std::string(xbase::rtrim(shown(*t, field)))));
      if (t->skip(1) != dbf::Status::kOk) {
        ADD_FAILURE() << t->last_error();
        break;
      }
    }
    return out;
  }
  static std::string shown(dbf::Table& t, const std::string& field) {
    xbase::Value v;
    EXPECT_EQ(t.get(t.field_index(field), v), dbf::Status::kOk) << t.last_error();
    return v.is_text() ? v.str : xbase::str(v);
  }
  static std::string cp(std::string_view utf8) { return xbase::utf8_to_cp852(utf8); }
  static std::string utf(std::string_view s) { return xbase::cp852_to_utf8(s); }

  std::vector<Row> rows_{{{"BKTGH", T("K01")}, {"NEV", T("Raktar")}, {"OSSZ", N(100)}}};
  Recorder dev;
  term::Console con{dev};
  int code_checks = 0;
};

// Entry: "Felvitel", the page, " Tovább ", then Esc (confirmed) on the next
// new record.
TEST_F(Dialogue, EntryRefusalKeepsTheCursorInTheFieldAndTovabbWrites) {
  // The empty code is refused: the code typed next must land in the code,
  // not in the name.
  run(kCostCentres, "{Enter}{Enter}{Space}{Wait}K02{Enter}Iroda{Enter}250{Enter}{Enter}{Esc}{Enter}", store::FELVITEL);
  EXPECT_TRUE(dev.showed("Kitöltendő!"));
  EXPECT_EQ(column("bktgh", "BKTGH"), (std::vector<std::string>{"K01", "K02"}));
  EXPECT_EQ(column("bktgh", "NEV"), (std::vector<std::string>{"Raktar", "Iroda"}));
  EXPECT_EQ(column("bktgh", "OSSZ"), (std::vector<std::string>{"     100", "     250"}));
}

TEST_F(Dialogue, LeavingWithoutTovabbWritesNothing) {
  struct Case {
    const char* what;
    const char* keys;
  } cases[] = {
      // Esc on the page, confirmed.
      {"esc", "{Enter}K03{Enter}Tar{Esc}{Enter}"},
      // "Vissza a menühöz" instead of "Felvitel".
      {"back", "{Right}{Enter}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    run(kCostCentres, c.keys, store::FELVITEL);
    EXPECT_EQ(column("bktgh", "BKTGH"), (std::vector<std::string>{"K01"}));
  }
}

// Search by the page's first field, "Módosítás", " Tovább ", "Jó:" "Nem",
// back on the page, Esc: the record stays as it was. Then the same with
// "Igen".
TEST_F(Dialogue, ModificationIsWrittenOnlyAfterJoIgen) {
  const std::string find = "{Enter}K01{Enter}";
  const std::string modify = "{Right}{Right}{Enter}{Enter}{Ctrl+Y}Bolt{Enter}{Enter}{Enter}";
  run(kCostCentres, find + modify + "{Right}{Enter}{Esc}{Enter}{Esc}{Esc}", store::KERESES);
  EXPECT_EQ(column("bktgh", "NEV"), (std::vector<std::string>{"Raktar"}));
  run(kCostCentres, find + modify + "{Enter}{Esc}{Esc}", store::KERESES);
  EXPECT_EQ(column("bktgh", "NEV"), (std::vector<std::string>{"Bolt"}));
  // Shown and passed through: the code's validation ran for the record.
  EXPECT_GT(code_checks, 0);
}

TEST_F(Dialogue, UnknownKeySaysNoSuchRecordAndSearchesAgain) {
  run(kCostCentres, "{Enter}X99{Enter}{Enter}{Wait}{Esc}", store::KERESES);
  EXPECT_TRUE(dev.showed("Nincs ilyen rekord!"));
}

TEST_F(Dialogue, EmptyTableSaysSo) {
  rows_.clear();
  store::areas().close_all();
  std::filesystem::remove(company + "/bktgh25.dbf");
  make(company + "/bktgh25.dbf", {{"BKTGH", 'C', 6, 0}}, {});
  open_as("bktgh25", "bktgh");
  run(kCostCentres, "{Enter}", store::KERESES);
  EXPECT_TRUE(dev.showed("Üres az állomány !"));
}

// A name prefix matches regardless of case and accents' case; "Következő"
// walks the matches and says when there are no more.
TEST_F(Dialogue, NamePrefixIsCaseInsensitiveAndNextStopsAtTheLastMatch) {
  run(kPayTitles, "{Enter}kov{Enter}{Enter}{Enter}{Enter}{Enter}{Wait}{Esc}{Esc}", store::KERESES);
  EXPECT_TRUE(dev.showed("Nincs több ilyen rekord !"));
  // The second match was shown: the buffer holds it after the last step.
  EXPECT_EQ(utf(std::string(xbase::rtrim(store::buffer("XNEV").str))), "kovácsné Éva");
}

TEST_F(Dialogue, DeletionAsksAndRespectsTheSubjectsRefusal) {
  // Code 003 found by the code key (a full field moves on by itself),
  // "Törlés", "Igen": marked deleted and,
  // off the network, removed when the search ends.
  run(kPayTitles, "{Enter}{Enter}003{Right*3}{Enter}{Left}{Enter}{Esc}", store::KERESES);
  EXPECT_TRUE(dev.showed("Biztosan törölni akarja"));
  EXPECT_EQ(column("jogcim", "KOD"), (std::vector<std::string>{"001", "002"}));
  // 002 may not be deleted: the refusal, nothing asked, nothing deleted.
  run(kPayTitles, "{Enter}{Enter}002{Right*3}{Enter}{Enter}{Wait}{Esc}{Esc}", store::KERESES);
  EXPECT_TRUE(dev.showed("Nem törölhető!"));
  EXPECT_EQ(column("jogcim", "KOD"), (std::vector<std::string>{"001", "002"}));
}

// A deletion whose write fails (the disk refuses it) shows the table's
// error; the record stays, and the search stays on it rather than moving on
// as after a deletion.
TEST_F(Dialogue, FailedDeletionIsReportedAndTheRecordStays) {
  {
    test_common::WritesFail full_disk;
    ASSERT_TRUE(full_disk.ok());
    // Code 003, "Törlés", "Igen"; Esc leaves the record shown, Esc the
    // search.
    run(kPayTitles, "{Enter}{Enter}003{Right*3}{Enter}{Left}{Enter}{Esc}{Esc}", store::KERESES);
  }
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind("jogcim25.dbf: ", 0), 0u) << messages[0];
  store::areas().close_all();
  auto t = open(company + "/jogcim25.dbf");
  ASSERT_TRUE(t);
  ASSERT_EQ(t->reccount(), 3u);
  for (std::uint32_t r = 1; r <= 3; ++r) {
    ASSERT_EQ(t->go_to(r), dbf::Status::kOk);
    EXPECT_FALSE(t->deleted()) << r;
  }
}

TEST_F(Dialogue, TableWithoutSubjectSaysNotAvailable) {
  ui::set_console(&con);
  dev.add_keys(term::parse_key_script("{Enter}").keys);
  ui::select_table(8);  // paying units: nothing registered here
  EXPECT_FALSE(store::FELVITEL());
  EXPECT_TRUE(dev.showed("nem érhető el")) << term::dump_screen(dev.shown());
}

}  // namespace

namespace {

// Two pages: the bottom line offers only the moves that exist on each page,
// and a page reached again is passed through before it is read.
TEST_F(Dialogue, PagesOfferTheirMovesAndARevisitedPageIsCheckedAgain) {
  int checks = 0;
  store::Subject s;
  s.table_row = kPayTitles;
  s.pages = [] { return 2; };
  s.draw_page = [&checks](store::PageContext& p) {
    if (p.page == 1)
      p.form.add(4, 14, "XKOD", store::buffer("XKOD")).post([&checks](ui::Form&) {
        ++checks;
        return true;
      });
    else
      p.form.add(5, 14, "XNEV", store::buffer("XNEV"));
  };
  store::SearchKey code;
  code.field = "KOD";
  s.search_keys = {code};
  store::register_subject(std::move(s));
  // Page 1: "004" fills the field and ends the page; " Következő kép "
  // (the default); page 2: a name,
  // " Előző kép "; page 1 again: Enter; page 2; " Tovább "; Esc on the
  // next new record.
  run(kPayTitles, "{Enter}004{Enter}Uj jogcim{Enter}{Left}{Enter}{Enter}{Enter}{Enter}{Enter}{Esc}{Enter}",
      store::FELVITEL);
  EXPECT_EQ(column("jogcim", "KOD"), (std::vector<std::string>{"001", "002", "003", "004"}));
  EXPECT_EQ(column("jogcim", "NEV").back(), "Uj jogcim");
  // Typed, passed after the change, passed on the way back, read again.
  EXPECT_EQ(checks, 4);
  bool page1_moves = false, page2_moves = false;
  for (const std::string& screen : dev.screens) {
    const bool page1 = screen.find(" 1/2 ") != std::string::npos;
    const bool page2 = screen.find(" 2/2 ") != std::string::npos;
    EXPECT_FALSE(page1 && screen.find("Előző kép") != std::string::npos);
    EXPECT_FALSE(page1 && screen.find("Tovább") != std::string::npos);
    EXPECT_FALSE(page2 && screen.find("Következő kép") != std::string::npos);
    page1_moves |= page1 && screen.find(" Javít   Következő kép") != std::string::npos;
    page2_moves |= page2 && screen.find(" Javít   Előző kép   Tovább") != std::string::npos;
  }
  EXPECT_TRUE(page1_moves);
  EXPECT_TRUE(page2_moves);
}

}  // namespace

namespace {

// On a network drive the deleted record stays marked until the next
// maintenance run; off the network it leaves when the search ends.
TEST_F(Dialogue, DeletedRecordIsRemovedOnlyOffTheNetwork) {
  xbase::Memvars::global().set("HALO", Value::logical(true));
  run(kPayTitles, "{Enter}{Enter}003{Right*3}{Enter}{Left}{Enter}{Esc}", store::KERESES);
  EXPECT_EQ(column("jogcim", "KOD"), (std::vector<std::string>{"001", "002", "*"}));
}

}  // namespace
