// The monthly record of one employee from opening to writing, on the demo
// company as the program opens it: the proposals of a new record, the
// standing items of the employee, the chain of steps, and the accept,
// discard and delete with their locks.
#include "payroll/monthly_entry.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "../common/other_station.h"
#include "../common/run_command.h"
#include "app/settings.h"
#include "app/startup.h"
#include "codes/loaders.h"
#include "codes/tables.h"
#include "dbf/table.h"
#include "payroll/tax.h"
#include "store/access.h"
#include "store/session.h"
#include "xbase/codepage.h"
#include "xbase/date.h"
#include "xbase/memvar.h"
#include "xbase/strings.h"

namespace {

namespace fs = std::filesystem;
using namespace xbase::literals;
using xbase::Value;

struct QuitCalled {};

// Full-time, monthly wage 500000, paid by bank transfer, no children, no
// standing supplement or deduction (started in February).
constexpr const char* kPlain = "19110122339";
// Monthly wage 560000, family allowance for one child (CSK of the month).
constexpr const char* kOneChild = "28511031079";
// Standing 33 % garnishment " 1" with a debt of 900000, paid in cash.
constexpr const char* kGarnished = "17202201141";
// Standing voluntary pension fund deduction "11" of 10000, paid by post.
constexpr const char* kPensionFund = "29304042542";
// Standing supplement 211 of 50000.
constexpr const char* kSupplement = "17805121004";

class MonthlyEntry : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "monthly-entry-XXXXXX").string();
    root = mkdtemp(tmpl.data());
    const auto made = testing_support::berctl("init-demo " + root);
    ASSERT_EQ(made.status, 0) << made.out;
    before = fs::current_path();
    setenv("BER_DRIVE", root.c_str(), 1);
    company = root + "/ORVANEK/BER/DEMO/2025";
    fs::current_path(company);
    std::string error;
    ASSERT_TRUE(app::open_company_for_batch("00101", "2025", &error)) << error;
    app::set_setting_defaults();
    app::load_settings(store::dirs().common);
    xbase::Memvars::global().set("HO", Value::text("03"));
    codes::TOMBOK();
    ASSERT_TRUE(codes::ASZOBE());  // the start's table maintenance loads them; a batch open does not
    store::set_message_handler([this](int, std::string_view t) { messages.emplace_back(t); });
    store::set_status_handler({});
    store::set_key_poll({});
    store::set_quit_handler([] { throw QuitCalled{}; });
  }
  void TearDown() override {
    store::set_message_handler({});
    store::set_quit_handler({});
    store::areas().close_all();
    fs::current_path(before);
    fs::remove_all(root);
  }

  // Puts dolgozo on the employee.
  void employee(const std::string& szemszam) {
    dbf::Table& t = *store::areas().find_alias("dolgozo");
    for (dbf::Status s = t.go_top(); s == dbf::Status::kOk && !t.eof(); s = t.skip(1))
      if (xbase::alltrim(payroll::emp_text("SZEMSZAM")) == szemszam) return;
    FAIL() << szemszam;
  }
  payroll::OpenedRecord open(const std::string& szemszam, std::string_view ah = " ") {
    employee(szemszam);
    payroll::OpenedRecord rec;
    EXPECT_TRUE(payroll::open_monthly_record(ah, &rec));
    return rec;
  }
  void month(const char* ho) {
    xbase::Memvars::global().set("HO", Value::text(ho));
    codes::TOMBOK();
  }
  static void put(std::string_view field, double v) { payroll::buf_set(field, v); }
  static double x(std::string_view field) { return payroll::buf_num(field); }

  // Records of a table of the run (rendsz, kiesok, leorak, dolgozo) of an
  // employee (and month), each field asked for as its value.
  std::vector<std::map<std::string, Value>> rows(const std::string& alias, const std::string& szemszam,
                                                  const std::string& ho, const std::vector<std::string>& fields) {
    std::vector<std::map<std::string, Value>> out;
    dbf::Table* t = store::areas().find_alias(alias);
    if (!t) {
      ADD_FAILURE() << alias;
      return out;
    }
    const std::uint32_t keep = t->recno();
    const int order = t->order();
    t->set_order(0);
    for (dbf::Status s = t->go_top(); s == dbf::Status::kOk && !t->eof(); s = t->skip(1)) {
      if (t->deleted()) continue;
      Value who, mo;
      t->get(t->field_index("SZEMSZAM"), who);
      if (xbase::alltrim(who.str) != szemszam) continue;
      if (!ho.empty()) {
        t->get(t->field_index("HONAP"), mo);
        if (mo.str != ho) continue;
      }
      std::map<std::string, Value> row;
      for (const std::string& f : fields) t->get(t->field_index(f), row[f]);
      out.push_back(row);
    }
    t->set_order(order);
    if (keep != 0) t->go_to(keep);
    return out;
  }
  std::string employee_field(const std::string& szemszam, const std::string& field) {
    const auto r = rows("dolgozo", szemszam, "", {field});
    return r.empty() ? "?" : r[0].at(field).str;
  }
  void add_absence(const std::string& szemszam, const char* ho, const char* why, const char* from, const char* to) {
    dbf::WorkAreas& wa = store::areas();
    const int keep = wa.current();
    wa.select("kiesok");
    ASSERT_TRUE(store::append_locked([&](dbf::Table& t) {
      t.put(t.field_index("SZEMSZAM"), Value::text(szemszam));
      t.put(t.field_index("HONAP"), Value::text(ho));
      t.put(t.field_index("AH"), Value::text(" "));
      t.put(t.field_index("KIESO"), Value::text(why));
      t.put(t.field_index("KIESK"), Value::text(from));
      t.put(t.field_index("KIESV"), Value::text(to));
    }));
    wa.select(keep);
  }
  // Opens, calculates and accepts; the figures of the buffer after it.
  void calculate_and_accept(payroll::OpenedRecord* rec) {
    std::string failed;
    try {
      ASSERT_TRUE(payroll::run_entry_steps(&failed)) << failed;
    } catch (const QuitCalled&) {
      FAIL() << "stopped: " << (messages.empty() ? "" : messages.back());
    }
    ASSERT_EQ(payroll::accept_monthly_record(rec), payroll::AcceptResult::kWritten);
  }

  std::string root, company;
  fs::path before;
  std::vector<std::string> messages;
};

// ---- proposals -------------------------------------------------------------------------

TEST_F(MonthlyEntry, NewOrdinaryRecordTakesTheMonthsDaysAndTheEmployeesData) {
  // March 2025: 21 working days, 15 March falls on a Saturday, so no paid
  // holiday on a working day.
  const payroll::OpenedRecord rec = open(kOneChild);
  EXPECT_FALSE(rec.found);
  EXPECT_EQ(x("HMNAP"), 21);
  EXPECT_EQ(x("LENAP"), 21);
  EXPECT_EQ(x("FIZUNN"), 0);
  EXPECT_EQ(payroll::buf_text("HONAP"), "03");
  EXPECT_EQ(xbase::alltrim(payroll::buf_text("ADOSZAM")), "8434052113");
  EXPECT_EQ(xbase::alltrim(payroll::buf_text("BESJC")), "101");
  EXPECT_EQ(x("CSALKEDV"), payroll::emp_num("CSK03"));
  EXPECT_NE(x("CSALKEDV"), 0);
}

TEST_F(MonthlyEntry, OtherKindsGetNoDayProposals) {
  for (const char* ah : {"E", "M"}) {
    SCOPED_TRACE(ah);
    const payroll::OpenedRecord rec = open(kOneChild, ah);
    EXPECT_FALSE(rec.found);
    EXPECT_EQ(payroll::buf_text("AH"), ah);
    for (const char* f : {"HMNAP", "LENAP", "FIZUNN"}) EXPECT_EQ(x(f), 0) << f;
    EXPECT_EQ(x("CSALKEDV"), payroll::emp_num("CSK03"));  // copied all the same
  }
}

TEST_F(MonthlyEntry, RecordKindsOfThisEntry) {
  const struct {
    const char* ah;
    bool ok;
  } cases[] = {{" ", true}, {"", true}, {"E", true}, {"M", true}, {"K", false}, {"X", false}};
  for (const auto& c : cases) EXPECT_EQ(payroll::entry_kind_allowed(c.ah), c.ok) << "[" << c.ah << "]";
}

TEST_F(MonthlyEntry, EntryCandidates) {
  const struct {
    const char* szemszam;
    const char* unit;
    bool ok;
  } cases[] = {
      {kOneChild, "", true},
      {kOneChild, "0001", true},
      {kOneChild, "0002", false},
      {"27006182685", "0002", true},
      {"17912242479", "", false},  // engagement contract: not a payroll relationship, no wage form
  };
  for (const auto& c : cases) {
    employee(c.szemszam);
    EXPECT_EQ(payroll::entry_candidate(c.unit), c.ok) << c.szemszam << " " << c.unit;
  }
}

// ---- standing deductions ---------------------------------------------------------------

TEST_F(MonthlyEntry, StandingAndTypedDeductionsOnReopening) {
  // The standing 33 % garnishment is proposed every time.
  payroll::OpenedRecord rec = open(kGarnished);
  EXPECT_EQ(payroll::buf_text("LEVKOD1"), " 1");
  EXPECT_EQ(payroll::run_num("LEVHAVI1"), 33);
  // A 10 % garnishment typed only into the record of the pension-fund
  // employee is kept when accepted, and cleared when the record is opened
  // again; the standing slot stays.
  rec = open(kPensionFund);
  payroll::buf_set_text("LEVKOD2", " 1");
  xbase::Memvars::global().set("LEVHAVI2", Value::number(10, 2, 9));
  calculate_and_accept(&rec);
  EXPECT_EQ(rows("rendsz", kPensionFund, "03", {"LEVKOD2"}).at(0).at("LEVKOD2").str, " 1");
  rec = open(kPensionFund);
  EXPECT_TRUE(rec.found);
  EXPECT_EQ(payroll::buf_text("LEVKOD2"), "  ");
  EXPECT_EQ(payroll::run_num("LEVHAVI2"), 0);
  EXPECT_EQ(payroll::buf_text("LEVKOD1"), "11");
  EXPECT_EQ(payroll::run_num("LEVHAVI1"), 10000);
}

// ---- the chain and the accept ------------------------------------------------------------

TEST_F(MonthlyEntry, FullTimeMonthThroughTheChainIntoTheTable) {
  // 500000 a month: advance 15 % = 75000, contribution 18.5 % = 92500,
  // social contribution tax 13 % = 65000; the net 332500 goes by transfer.
  payroll::OpenedRecord rec = open(kPlain);
  calculate_and_accept(&rec);
  EXPECT_TRUE(rec.found);
  const auto stored = rows("rendsz", kPlain, "03", {"BREND", "ELOLEG", "TBJAR", "SZHADO", "KIFIZ", "SZFDAT", "LEVKOD1", "LEVON1"});
  ASSERT_EQ(stored.size(), 1u);
  const auto& r = stored[0];
  EXPECT_EQ(r.at("BREND").num, 500000);
  EXPECT_EQ(r.at("ELOLEG").num, 75000);
  EXPECT_EQ(r.at("TBJAR").num, 92500);
  EXPECT_EQ(r.at("SZHADO").num, 65000);
  EXPECT_EQ(r.at("KIFIZ").num, 0);
  EXPECT_EQ(r.at("LEVKOD1").str, " 8");
  EXPECT_EQ(r.at("LEVON1").num, 332500);
  EXPECT_EQ(r.at("SZFDAT").date, xbase::today());
  EXPECT_EQ(employee_field(kPlain, "SZAMF"), "03");
}

TEST_F(MonthlyEntry, AcceptNeedsACompleteCalculation) {
  payroll::OpenedRecord rec = open(kPlain);
  EXPECT_EQ(payroll::accept_monthly_record(&rec), payroll::AcceptResult::kIncomplete);
  EXPECT_TRUE(rows("rendsz", kPlain, "03", {"BREND"}).empty());
  EXPECT_EQ(employee_field(kPlain, "SZAMF"), "  ");
}

}  // namespace
