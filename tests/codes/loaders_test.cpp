// The lists loaded from the code tables: pay titles, deduction codes, cost
// centres and paying units.
#include "codes/loaders.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "codes/tables.h"
#include "dbf/table.h"
#include "store/create.h"
#include "store/session.h"
#include "xbase/memvar.h"
#include "xbase/strings.h"

namespace {

using xbase::Value;
using Row = std::vector<std::pair<std::string, Value>>;

class Loaders : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "loadertest-XXXXXX").string();
    root = mkdtemp(tmpl.data());
    common = root + "/BER";
    company = root + "/DEMO/2025";
    std::filesystem::create_directories(common);
    std::filesystem::create_directories(company);
    store::set_dirs({company, common, company});
    store::set_message_handler([this](int, std::string_view t) { messages.emplace_back(t); });
    xbase::Memvars& m = xbase::Memvars::global();
    m.set("EV", Value::text("25"));
    m.set("HALO", Value::logical(false));
    m.set("EFOASZ", Value::text("700"));
    m.set("XUS", Value::text("01"));
    store::areas().close_all();
    codes::TOMBOK();  // no calendar here: the fixed lists are what matters
    messages.clear();
  }
  void TearDown() override {
    store::areas().close_all();
    std::filesystem::remove_all(root);
  }
  void table(const std::string& path, const std::vector<Row>& rows) {
    std::string error;
    ASSERT_EQ(store::create_table(path, &error), dbf::Status::kOk) << error;
    dbf::Status st;
    auto t = dbf::Table::open(path + ".dbf", dbf::OpenOptions{false, false}, &st, &error);
    ASSERT_TRUE(t) << error;
    for (const Row& r : rows) {
      ASSERT_EQ(t->append_blank(), dbf::Status::kOk) << t->last_error();
      for (const auto& [f, v] : r) ASSERT_EQ(t->put(t->field_index(f), v), dbf::Status::kOk) << t->last_error();
    }
    ASSERT_EQ(t->commit(), dbf::Status::kOk) << t->last_error();
  }
  std::string text(const char* name) { return xbase::Memvars::global().get(name).str; }

  std::string root, common, company;
  std::vector<std::string> messages;
};

Row title(const char* code, const char* name, const char* jell, const char* psp, const char* aszo1) {
  return {{"JOGCIM", Value::text(code)}, {"JCNEV", Value::text(name)}, {"JELL", Value::text(jell)},
          {"PSP", Value::text(psp)},     {"ASZO1", Value::text(aszo1)}};
}

TEST_F(Loaders, PayTitlesInCodeOrder) {
  // Written out of order: the lists come in code order all the same.
  table(common + "/jogcim25", {title("300", "Vasarnap B", "3", "VA", ""), title("100", "Alapber", "1", "", "0001a"),
                               title("200", "Vasarnap A", "3", "VA", ""), title("700", "EFO", "6", "", "700 b")});
  ASSERT_TRUE(codes::JOGCIMBE());
  const codes::Entries* k = codes::list("KJOGCIM");
  ASSERT_NE(k, nullptr);
  ASSERT_EQ(k->size(), 4u);
  EXPECT_EQ((*k)[0], "100 " + xbase::padr("Alapber", 28));
  EXPECT_EQ(codes::find("KJOGCIM", "300"), 2u);
  EXPECT_EQ(codes::find("KJOGCIM", "999"), codes::kNotFound);
  const auto* jell = codes::column("JJELL");
  ASSERT_NE(jell, nullptr);
  EXPECT_EQ((*jell)[0].str, "1");
  EXPECT_TRUE((*codes::column("JVALA"))[0].log);
  EXPECT_TRUE((*codes::column("JVPOT"))[1].log);
  EXPECT_FALSE((*codes::column("JVPOT"))[3].log);
  EXPECT_EQ(text("VAkod"), "300");  // the later title in code order
  EXPECT_EQ(text("MSkod"), "   ");
  EXPECT_EQ(text("EFOJC"), "700,");
  std::ifstream prn(codes::print_file("jclist"));
  std::stringstream ss;
  ss << prn.rdbuf();
  EXPECT_NE(ss.str().find("300 Vasarnap B"), std::string::npos);
}

TEST_F(Loaders, DeductionCodesAndThePostalOne) {
  table(common + "/levkod25", {{{"LEVKOD", Value::text("02")}, {"LEVNEV", Value::text("Posta utalas")},
                                {"LEVPRI", Value::number(3)}},
                               {{"LEVKOD", Value::text("01")}, {"LEVNEV", Value::text("Letiltas")},
                                {"LEVPRI", Value::number(1)}, {"PPAR", Value::text("100")}}});
  ASSERT_TRUE(codes::LEVKODBE());
  EXPECT_EQ(codes::entry("KLEVKOD", 0).substr(0, 12), "01  Letiltas");
  EXPECT_EQ((*codes::column("LEVPR"))[1].num, 3);
  EXPECT_EQ((*codes::column("JPPAR"))[0].str, "100");
  EXPECT_EQ(text("POST"), "02");
}

TEST_F(Loaders, EmptyCostCentresGiveOneBlankEntry) {
  table(company + "/bktgh25", {});
  ASSERT_TRUE(codes::BKTGHBE());
  ASSERT_EQ(codes::list("KBKTGH")->size(), 1u);
  EXPECT_EQ(codes::entry("KBKTGH", 0), std::string(35, ' '));
}

TEST_F(Loaders, PayingUnitsSetVankif) {
  table(company + "/egyseg25", {{{"EGYSEG", Value::text("0002")}, {"EGYSEGNEV", Value::text("Bolt")}}});
  ASSERT_TRUE(codes::EGYSEGBE());
  EXPECT_TRUE(xbase::Memvars::global().get("VANKIF").log);
  EXPECT_EQ(codes::entry("KEGYSEG", 0).substr(0, 9), "0002 Bolt");
}

TEST_F(Loaders, MissingTableIsReportedAndTheListKept) {
  table(company + "/bktgh25", {{{"BKTGH", Value::text("K1")}, {"BKTGHNEV", Value::text("Iroda")}}});
  ASSERT_TRUE(codes::BKTGHBE());
  std::filesystem::remove(company + "/bktgh25.dbf");
  EXPECT_FALSE(codes::BKTGHBE());
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_EQ(codes::list("KBKTGH")->size(), 1u);
  EXPECT_FALSE(codes::SZAKMABE());
}

TEST_F(Loaders, GenericListOfChosenFields) {
  table(company + "/bktgh25", {{{"BKTGH", Value::text("K1")}, {"BKTGHNEV", Value::text("Iroda")},
                                {"KTGSZOR", Value::number(1.5)}}});
  ASSERT_TRUE(codes::TOMBBE(company + "/bktgh25", "XLISTA", {1, 4, 9}));
  EXPECT_EQ(codes::entry("XLISTA", 0), xbase::padr("K1", 9) + "  " + "   1.50  ");
  EXPECT_FALSE(codes::TOMBBE(company + "/nincs", "XLISTA", {1}));
  EXPECT_EQ(codes::list("XLISTA")->size(), 1u);
}

TEST_F(Loaders, LegalRelationPrintFile) {
  ASSERT_TRUE(codes::KIFOGVISZ());
  std::ifstream prn(codes::print_file("fogvisz"));
  std::string line;
  int lines = 0;
  while (std::getline(prn, line)) ++lines;
  EXPECT_EQ(lines, 27);  // control line, heading, 25 relations
  EXPECT_NE(codes::print_file("fogvisz"), codes::print_file("jclist"));
}

}  // namespace

namespace {

// The demonstration company that berctl makes: every loader reads its
// tables, and the calendar gives April's holidays.
TEST(DemoSuite, EveryLoaderReadsItsTable) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "codesdemo-XXXXXX").string();
  const std::string root = mkdtemp(tmpl.data());
  ASSERT_EQ(std::system((std::string(BER_BINARY_DIR) + "/berctl init-demo " + root + " >/dev/null 2>&1").c_str()), 0);
  const std::string common = root + "/ORVANEK/BER", company = common + "/DEMO/2025";
  store::set_dirs({company, common, company});
  std::vector<std::string> messages;
  store::set_message_handler([&](int, std::string_view t) { messages.emplace_back(t); });
  xbase::Memvars& m = xbase::Memvars::global();
  m.set("EV", Value::text("25"));
  m.set("HO", Value::text("04"));
  m.set("HALO", Value::logical(false));
  store::areas().close_all();
  EXPECT_TRUE(codes::TOMBOK());
  EXPECT_EQ(m.get("FUNDAT1").str, "0418");
  EXPECT_EQ(m.get("FUNDAT2").str, "0421");
  EXPECT_TRUE(codes::JOGCIMBE());
  EXPECT_TRUE(codes::LEVKODBE());
  EXPECT_TRUE(codes::BKTGHBE());
  EXPECT_TRUE(codes::EGYSEGBE());
  for (const char* l : {"KJOGCIM", "KLEVKOD", "KBKTGH", "KEGYSEG"}) {
    ASSERT_NE(codes::list(l), nullptr) << l;
    EXPECT_FALSE(codes::list(l)->empty()) << l;
    EXPECT_TRUE(std::is_sorted(codes::list(l)->begin(), codes::list(l)->end())) << l;
  }
  EXPECT_EQ(codes::column("JJOGCIM")->size(), codes::list("KJOGCIM")->size());

  // The 08-return rows, and the posting table made when it is missing.
  std::filesystem::remove(common + "/kontir25.dbf");
  ASSERT_TRUE(codes::ASZOBE());
  const codes::Entries* aszo = codes::list("KASZO");
  ASSERT_NE(aszo, nullptr);
  ASSERT_GT(aszo->size(), 1u);
  EXPECT_TRUE(aszo->back().starts_with("NEM       "));
  EXPECT_EQ(aszo->back().size(), 71u);
  EXPECT_NE(codes::find("KASZO", "NEM"), codes::kNotFound);
  dbf::Status st;
  std::string error;
  auto kontir = dbf::Table::open(common + "/kontir25.dbf", dbf::OpenOptions{true, true}, &st, &error);
  ASSERT_TRUE(kontir) << error;
  EXPECT_GT(kontir->reccount(), 0u);
  EXPECT_EQ(kontir->field_count(), 11);
  kontir.reset();
  for (const auto& f : std::filesystem::directory_iterator(common))  // no temporary left behind
    EXPECT_FALSE(f.path().filename().string().starts_with("kontir25_")) << f.path();
  EXPECT_TRUE(messages.empty());
  store::areas().close_all();
  std::filesystem::remove_all(root);
}

}  // namespace
