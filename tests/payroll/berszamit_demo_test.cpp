// The calculation on the demo company's own pay titles and return rows, as
// the start loads them: the plain full-time case must come out right with
// the supplied tables, not only with the hand-made ones of the other tests.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "app/statutory.h"
#include "codes/loaders.h"
#include "codes/tables.h"
#include "common/run_command.h"
#include "payroll/berszamit.h"
#include "payroll/deductions.h"
#include "store/access.h"
#include "store/buffer.h"
#include "store/session.h"
#include "xbase/memvar.h"

namespace {

struct QuitCalled {};

class DemoCompany : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "berszamit-demo-XXXXXX").string();
    root = mkdtemp(tmpl.data());
    const auto made = testing_support::berctl("init-demo " + root);
    ASSERT_EQ(made.status, 0) << made.out;
    const std::string common = root + "/ORVANEK/BER", company = common + "/DEMO/2025";
    store::set_dirs({company, common, company});
    store::set_message_handler([this](int, std::string_view t) { messages.emplace_back(t); });
    store::set_status_handler({});
    store::set_key_poll({});
    store::set_quit_handler([] { throw QuitCalled{}; });
    xbase::Memvars& m = xbase::Memvars::global();
    for (const auto& [n, v] : {std::pair{"EV", "25"}, {"MUEV", "2025"}, {"ELEV", "2024"}, {"HO", "03"},
                               {"KIVK", "  "}, {"KIVV", "  "}})
      m.set(n, xbase::Value::text(v));
    for (const char* n : {"HALO", "AEVES", "EKHOS"}) m.set(n, xbase::Value::logical(false));
    store::areas().close_all();
    app::set_statutory_constants();
    codes::TOMBOK();
    ASSERT_TRUE(codes::JOGCIMBE());
    ASSERT_TRUE(codes::ASZOBE());
    dbf::WorkAreas& wa = store::areas();
    wa.select(1);
    ASSERT_TRUE(store::NETUSE(company + "/dolgoz25.dbf", "dolgozo", false, 1));
    wa.select(2);
    ASSERT_TRUE(store::NETUSE(company + "/rendsz25.dbf", "rendsz", false, 1));
    store::PUBI(*wa.table());
    store::INI(*wa.table());
    messages.clear();
  }
  void TearDown() override {
    store::areas().close_all();
    std::filesystem::remove_all(root);
  }
  // Puts dolgozo on the employee and starts the buffer from it.
  void employee(const std::string& szemszam) {
    dbf::Table& t = *store::areas().table(1);
    for (dbf::Status s = t.go_top(); s == dbf::Status::kOk && !t.eof(); s = t.skip(1))
      if (payroll::emp_text("SZEMSZAM").starts_with(szemszam)) break;
    ASSERT_FALSE(t.eof()) << szemszam;
    for (const char* f : {"SZEMSZAM", "ADOSZAM", "BESJC"})
      xbase::Memvars::global().set(std::string("X") + f, xbase::Value::text(payroll::emp_text(f)));
  }
  std::string root;
  std::vector<std::string> messages;
};

TEST_F(DemoCompany, FullTimeMonthlyWage) {
  // A full-time employee on the monthly-wage title: 500000 gives the advance
  // 500000 x 15 % = 75000, the contribution 500000 x 18.5 % = 92500 and the
  // social contribution tax 500000 x 13 % = 65000.
  employee("28511031079");
  xbase::Memvars::global().set("XALAPBER", xbase::Value::number(500000));
  const payroll::CalcResult r = payroll::BERSZAMIT();
  EXPECT_TRUE(r.complete);
  EXPECT_TRUE(messages.empty()) << messages.front();
  EXPECT_EQ(payroll::buf_num("BREND"), 500000);
  EXPECT_EQ(payroll::buf_num("OREND"), 500000);
  EXPECT_EQ(payroll::buf_num("TBALAP"), 500000);
  EXPECT_EQ(payroll::buf_num("SZHALAP"), 500000);
  EXPECT_EQ(payroll::buf_num("AMTBALAP"), 87240);
  EXPECT_EQ(payroll::buf_num("TBJAR"), 92500);
  EXPECT_EQ(payroll::buf_num("ELOALAP"), 500000);
  EXPECT_EQ(payroll::buf_num("ELOLEG"), 75000);
  EXPECT_EQ(payroll::buf_num("SZHADO"), 65000);
  EXPECT_EQ(payroll::buf_num("KIFIZ"), 500000);
}

TEST_F(DemoCompany, FullTimeMonthlyWageThroughToTheTransfer) {
  // The same case carried on into the deductions, as the entry screen runs
  // them: the employee is paid by bank transfer and has no standing
  // deduction, so the whole net 500000 - 92500 - 75000 = 332500 moves into
  // the transfer slot " 8" and nothing is left to pay in cash.
  ASSERT_TRUE(codes::LEVKODBE());
  employee("28511031079");
  xbase::Memvars::global().set("XALAPBER", xbase::Value::number(500000));
  ASSERT_TRUE(payroll::BERSZAMIT().complete);
  payroll::propose_deduction_slots();
  EXPECT_TRUE(payroll::BERSZLEVON());
  EXPECT_EQ(payroll::buf_num("KIFIZ"), 0);
  int transfer = 0;
  for (int n = 1; n <= 6; ++n)
    if (payroll::buf_text("LEVKOD" + std::to_string(n)) == " 8") transfer = n;
  ASSERT_NE(transfer, 0);
  EXPECT_EQ(payroll::buf_num("LEVON" + std::to_string(transfer)), 332500);
}

}  // namespace
