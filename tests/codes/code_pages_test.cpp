// The record pages of the code tables: the key's uniqueness, the return-row
// and calculation-method tests of the pay titles, the deduction code's
// side text.
#include "codes/code_pages.h"

#include "codes/tables.h"
#include "screen_fixture.h"
#include "store/buffer.h"
#include "xbase/codepage.h"

using namespace xbase::literals;
using codes_test::T;

namespace {

const std::string kUnique = "Ez már volt. Nem lehet újra felvinni!";

void return_rows() {
  // As the loader writes them: row, blank, column, total-row mark, three
  // blanks, then the row's text from the eleventh character.
  codes::set_list("KASZO",
                  {std::string("0300 d    Bér a munkaviszonyból                          ÖBA 0300"_852),
                   std::string("0301 d.   Összesen bérjövedelem                          ÖBA 0301"_852),
                   "0409 c.   Kedvezmeny alapja                              KED 0409",
                   "0308 a.   Anyak kedvezmenye                              ANY 0308",
                   std::string("NEM       Adómentes v nem bevallandó, nem szerepel az asz-ban  M  "_852) + "     "});
}

class Pages : public codes_test::Screens {
 protected:
  // jogcim25 open under its alias with its code index, titles 100 and 200.
  void pay_titles(bool indexed = true) {
    make(common, "jogcim25.dbf", {{{"JOGCIM", T("100")}, {"JCNEV", T("Alapber")}}, {{"JOGCIM", T("200")}, {"JCNEV", T("Potlek")}}});
    store::areas().select(0);
    ASSERT_TRUE(store::NETUSE(common + "/jogcim25", "jogcim", false, 1));
    dbf::Table& t = *store::current_table();
    if (indexed) {
      std::string error;
      ASSERT_EQ(t.create_index(common + "/jogcim25.ntx", "JOGCIM", "", false, {}, &error), dbf::Status::kOk) << error;
    }
    store::PUBI(t);
    store::INI(t);
  }
  dbf::Table& jogcim() { return *store::areas().find_alias("jogcim"); }
  ui::ReadResult read(void (*page)(store::PageContext&), store::Mode mode) {
    ui::Form form(session->con);
    form.set_escape(true);
    store::PageContext p{session->con, form, 1, mode};
    page(p);
    return form.read();
  }
  std::string buffer(const char* name) { return store::buffer(name).str; }
};

TEST_F(Pages, APayTitleCodeThatExistsIsRefusedOnlyOnEntry) {
  struct Case {
    store::Mode mode;
    std::uint32_t record;  // shown in Modify
    const char* keys;
    bool refused;
    const char* code;  // the buffer afterwards
  } cases[] = {
      {store::Mode::Entry, 0, "100{Esc}", true, "100"},
      {store::Mode::Entry, 0, "5{Enter}{Esc}", false, "  5"},  // right-justified
      {store::Mode::Modify, 1, "{Enter}{Esc}", false, "100"},  // its own code
      {store::Mode::Modify, 1, "200{Esc}", true, "200"},       // another title's code
      {store::Mode::Search, 0, "100{Esc}", false, "100"},
  };
  for (bool indexed : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.keys) + (indexed ? " indexed" : " scanned"));
      keys(c.keys);
      store::areas().close_all();
      std::filesystem::remove(common + "/jogcim25.dbf");
      std::filesystem::remove(common + "/jogcim25.ntx");
      pay_titles(indexed);
      if (c.record != 0) {
        ASSERT_EQ(jogcim().go_to(c.record), dbf::Status::kOk) << jogcim().last_error();
        store::BEOLV(jogcim());
      }
      const std::uint32_t at = jogcim().recno();
      messages.clear();
      read(codes::pay_title_page, c.mode);
      EXPECT_EQ(buffer("XJOGCIM"), c.code);
      if (c.refused) {
        ASSERT_FALSE(messages.empty());
        for (const std::string& m : messages) EXPECT_EQ(utf(m), kUnique);
      } else {
        EXPECT_TRUE(messages.empty());
      }
      // The table stays on the record it was on.
      EXPECT_EQ(jogcim().recno(), at);
    }
  }
}

TEST_F(Pages, TheCalculationMethodMustSuitTheKindOfTitle) {
  struct Case {
    const char* kez;
    bool accepted;
  } cases[] = {{" 1", false}, {" 6", true}, {"18", true}, {"  ", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kez);
    keys("{PgDn}{Esc}");
    store::areas().close_all();
    std::filesystem::remove(common + "/jogcim25.dbf");
    std::filesystem::remove(common + "/jogcim25.ntx");
    codes::TOMBOK();
    return_rows();
    pay_titles();
    ASSERT_EQ(jogcim().go_to(1), dbf::Status::kOk) << jogcim().last_error();
    store::BEOLV(jogcim());
    // A whole percentage supplement, valid but for its method.
    const std::pair<const char*, const char*> values[] = {
        {"XJEL", "T"},   {"XKTGNEM", "5411"}, {"XELLENSZLA", "4711"}, {"XASZO1", "0300d"}, {"XNTAK", " "},
        {"XJELL", "5"},  {"XTVD", "  "},      {"XKEZ", c.kez},         {"XPSP", "  "},      {"XTBJ", "I"},
        {"XSZHA", "I"},  {"XNYUJ", "I"},      {"XTEBJ", "I"},          {"XPEBJ", "I"},      {"XLSZHA", "N"},
        {"XNPKIF", " "}, {"XTBCSOP", "1"},    {"XST", "1"}};
    for (const auto& [name, value] : values) store::buffer(name) = T(value);
    messages.clear();
    EXPECT_EQ(read(codes::pay_title_page, store::Mode::Modify) == ui::ReadResult::Accepted, c.accepted);
    EXPECT_TRUE(messages.empty());
  }
}

TEST(CalculationMethod, ByKindOfTitle) {
  struct Case {
    const char *jell, *kez;
    bool ok;
  } cases[] = {{"5", " 1", false}, {"5", " 6", true},  {"5", "11", true},  {"5", "6 ", true},  {"5", "  ", false},
               {"3", "  ", false}, {"3", " 4", true},  {"4", "  ", false}, {"1", "  ", true},  {"1", " 1", false},
               {"2", " 5", false}, {"6", "  ", true}};
  for (const Case& c : cases) EXPECT_EQ(codes::calculation_method_ok(c.jell, c.kez), c.ok) << c.jell << "/" << c.kez;
}

TEST(ReturnRow, MatchesRowCodeColumnAndKindOfRow) {
  return_rows();
  struct Case {
    int which;
    const char *value, *aszo1;
    bool ok;
    const char* text;  // the start of the row's text when accepted
  } cases[] = {
      {1, "0300d", "", true, "Bér a munkaviszonyból"},
      {1, "0301d", "", false, ""},  // a total row is no row of its own
      {1, "0300e", "", false, ""},  // wrong column
      {1, "NEM  ", "", true, "Adómentes v nem"},
      {1, "     ", "", false, ""},
      {2, "     ", "0300d", true, ""},  // empty is accepted
      {2, "0301d", "0300d", true, "Összesen bérjövedelem"},
      {2, "0409c", "0300d", false, ""},  // another row group than ASZO1
      {2, "0300d", "0300d", false, ""},  // not a total row
      {3, "0409c", "0300d", true, "Kedvezmeny alapja"},
      {3, "     ", "0300d", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.which) + " " + c.value);
    std::string text = "x";
    EXPECT_EQ(codes::return_row_ok(c.which, cp(c.value), cp(c.aszo1), &text), c.ok);
    if (c.ok) {
      EXPECT_EQ(utf(text).rfind(c.text, 0), 0u) << utf(text);
      EXPECT_EQ(text.empty(), *c.text == 0);
    }
  }
}

TEST(MothersExemption, OnlyForItsReturnRows) {
  struct Case {
    const char *ntak, *a1, *a2, *a3;
    bool ok;
  } cases[] = {{"I", "0300d", "", "", true},       {"I", "0409c", "", "", false}, {"I", "0409c", "0301d", "", true},
               {"I", "", "", "0308a", true},       {"I", "", "", "0300d", false}, {" ", "0409c", "", "", true},
               {"X", "0300d", "", "", false}};
  for (const Case& c : cases) EXPECT_EQ(codes::ntak_ok(c.ntak, c.a1, c.a2, c.a3), c.ok) << c.ntak << c.a1 << c.a2 << c.a3;
}

TEST(DeductionCode, SideText) {
  struct Case {
    const char *code, *text;
  } cases[] = {{" 1", "33 %      "}, {" 3", "33 %      "}, {" 4", "50 %      "}, {" 6", "50 %      "},
               {" 8", "utalás    "},  {"10", "kontírozás"}, {" 7", "          "}, {"11", "          "}};
  for (const Case& c : cases) EXPECT_EQ(utf(codes::deduction_side_text(c.code)), c.text) << c.code;
}

TEST_F(Pages, DeductionCodeIsRightJustifiedAndItsSideTextShown) {
  make(common, "levkod25.dbf", {{{"LEVKOD", T(" 2")}}});
  keys("1{Enter}{Esc}");
  store::areas().select(0);
  ASSERT_TRUE(store::NETUSE(common + "/levkod25", "levkod", false, 1));
  store::PUBI(*store::current_table());
  store::INI(*store::current_table());
  read(codes::deduction_page, store::Mode::Entry);
  EXPECT_EQ(buffer("XLEVKOD"), " 1");
  EXPECT_EQ(session->text(7, 31, 10), "33 %      ");
  EXPECT_TRUE(messages.empty());
  // " 2" exists.
  keys("2{Enter}{Esc}");
  store::PUBI(*store::current_table());
  store::INI(*store::current_table());
  read(codes::deduction_page, store::Mode::Entry);
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(utf(messages[0]), kUnique);
}

TEST_F(Pages, EmptyKeyRefusedUnlessOptional) {
  keys("");
  pay_titles();
  dbf::Table& t = jogcim();
  ASSERT_EQ(t.go_to(2), dbf::Status::kOk) << t.last_error();
  EXPECT_FALSE(codes::IDXJO(t, "JOGCIM", "   ", false, store::Mode::Entry, 0));
  EXPECT_TRUE(codes::IDXJO(t, "JOGCIM", "   ", true, store::Mode::Entry, 0));
  EXPECT_TRUE(codes::IDXJO(t, "JOGCIM", "300", false, store::Mode::Entry, 0));
  EXPECT_FALSE(codes::IDXJO(t, "JOGCIM", "100", false, store::Mode::Entry, 0));
  EXPECT_EQ(t.recno(), 2u);
  ASSERT_EQ(messages.size(), 1u);
}

}  // namespace
