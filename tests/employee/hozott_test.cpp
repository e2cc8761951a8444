// The brought-forward sheet's running totals and the family-allowance
// switch, on the record buffer; the leave taken in earlier months.
#include "employee/hozott.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "store/create.h"
#include "store/dialogue.h"
#include "xbase/memvar.h"

namespace {

using xbase::Value;

class Hozott : public ::testing::Test {
 protected:
  void SetUp() override { xbase::Memvars::global().clear(); }
  static void set(const char* field, double v) {
    store::buffer(std::string("X") + field) = Value::number(v, 0, 8);
  }
  static double get(const char* field) { return store::buffer(std::string("X") + field).num; }
};

TEST_F(Hozott, RowDifferencesAndTheTotalOfTheCombinedIncome) {
  set("H01D", 1000);
  set("H02B", 500);
  set("H02C", 200);
  employee::hozott_totals("H02C");
  EXPECT_EQ(get("H02D"), 300);
  set("H07B", 900);
  set("H07C", 100);
  employee::hozott_totals("H07B");
  EXPECT_EQ(get("H07D"), 800);
  set("H21B", 50);
  set("H21C", 0);
  employee::hozott_totals("H21B");
  // Rows 01-07 and 18-21: 1000 + 300 + 800 + 50.
  EXPECT_EQ(get("H22D"), 2150);
  // A row without a difference (04) leaves D alone.
  set("H04D", 7);
  employee::hozott_totals("H04D");
  EXPECT_EQ(get("H04D"), 7);
}

TEST_F(Hozott, SeparatelyTaxedRowsGetTheirTaxAndTheirTotal) {
  xbase::Memvars::global().set("KSZJASZ", Value::number(15));
  struct {
    const char* row;
    double b;
  } rows[] = {{"165", 1001}, {"173", 2000}, {"175", 333}};
  for (const auto& r : rows) {
    set((std::string("H") + r.row + "B").c_str(), r.b);
    employee::hozott_totals(std::string("H") + r.row + "C");
  }
  EXPECT_EQ(get("H165D"), 150);  // 150.15
  EXPECT_EQ(get("H173D"), 300);
  EXPECT_EQ(get("H175D"), 50);   // 49.95 rounds up
  set("H167B", 10);
  set("H175E", 40);
  employee::hozott_totals("H175E");
  EXPECT_EQ(get("H176B"), 1001 + 10 + 2000 + 333);
  EXPECT_EQ(get("H176D"), 500);
  EXPECT_EQ(get("H176E"), 40);
  EXPECT_EQ(get("H67E"), 40);
}

TEST_F(Hozott, MonthsAddUpInRowJ13AfterTheLastColumnOfDecember) {
  for (int m = 1; m <= 12; ++m) {
    const std::string r = std::string("HJ") + (m < 10 ? "0" : "") + std::to_string(m);
    set((r + "A").c_str(), 100);
    set((r + "C").c_str(), m);
  }
  employee::hozott_totals("HJ11D");
  EXPECT_EQ(get("HJ13A"), 0);  // only J12's column D sums
  employee::hozott_totals("HJ12D");
  EXPECT_EQ(get("HJ13A"), 1200);
  EXPECT_EQ(get("HJ13C"), 78);
}

TEST_F(Hozott, FamilyAllowanceSwitchIsNeededExactlyWithFamilyData) {
  struct {
    double h612b, hj13c;
    const char* hncsk;
    bool ok;
  } cases[] = {
      {0, 0, " ", true}, {0, 0, "I", false}, {5000, 0, " ", false},
      {5000, 0, "I", true}, {0, 300, "N", true}, {0, 300, "X", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hncsk);
    set("H612B", c.h612b);
    set("H612C", 0);
    set("HJ13C", c.hj13c);
    store::buffer("XHNCSK") = Value::text(c.hncsk);
    EXPECT_EQ(employee::hozott_hncsk_valid(), c.ok);
  }
}

TEST_F(Hozott, EarlierMonthsSumOnlyThePersonsMonthsBeforeTheGivenOne) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "hozott-XXXXXX").string();
  const std::string dir = mkdtemp(tmpl.data());
  std::string error;
  ASSERT_EQ(store::create_table(dir + "/rendsz25", &error), dbf::Status::kOk) << error;
  dbf::Status st;
  auto t = dbf::Table::open(dir + "/rendsz25.dbf", dbf::OpenOptions{false, false}, &st, &error);
  ASSERT_TRUE(t) << error;
  struct {
    const char* sz;
    const char* ho;
    double szabad, szabor, bsz, tul1;
  } rows[] = {{"1", "01", 2, 16, 1, 3}, {"1", "02", 3, 24, 0, 2}, {"1", "03", 5, 40, 2, 9}, {"2", "01", 7, 56, 4, 1}};
  for (const auto& r : rows) {
    ASSERT_EQ(t->append_blank(), dbf::Status::kOk);
    ASSERT_EQ(t->put(t->field_index("SZEMSZAM"), Value::text(r.sz)), dbf::Status::kOk) << t->last_error();
    ASSERT_EQ(t->put(t->field_index("HONAP"), Value::text(r.ho)), dbf::Status::kOk) << t->last_error();
    ASSERT_EQ(t->put(t->field_index("SZABAD"), Value::number(r.szabad)), dbf::Status::kOk) << t->last_error();
    ASSERT_EQ(t->put(t->field_index("SZABOR"), Value::number(r.szabor)), dbf::Status::kOk) << t->last_error();
    ASSERT_EQ(t->put(t->field_index("BSZ"), Value::number(r.bsz)), dbf::Status::kOk) << t->last_error();
    ASSERT_EQ(t->put(t->field_index("TUL1"), Value::number(r.tul1)), dbf::Status::kOk) << t->last_error();
  }
  ASSERT_EQ(t->commit(), dbf::Status::kOk) << t->last_error();
  const employee::EarlierMonths e = employee::earlier_months(*t, "1", "03");
  EXPECT_EQ(e.leave_days, 5);
  EXPECT_EQ(e.leave_hours, 40);
  EXPECT_EQ(e.sick_days, 1);
  EXPECT_EQ(e.overtime_hours, 5);
  t.reset();
  std::filesystem::remove_all(dir);
}

}  // namespace
