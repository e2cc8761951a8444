// The warning before calculating in a closed month depends on finding a
// closed record of that month among all the others.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "payroll/closed_month.h"
#include "store/session.h"
#include "xbase/value.h"

namespace {

class ClosedMonth : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "closed-month-XXXXXX").string();
    dir = mkdtemp(tmpl.data());
    const std::string path = dir + "/rendsz25.dbf";
    std::string error;
    ASSERT_EQ(dbf::Table::create(path, {{"SZEMSZAM", 'C', 12, 0, 0}, {"HONAP", 'C', 2, 0, 0}, {"HOZAR", 'L', 1, 0, 0}},
                                 &error),
              dbf::Status::kOk)
        << error;
    store::areas().close_all();
    store::areas().select(2);
    ASSERT_EQ(store::areas().use(path, "rendsz", {}, &error), dbf::Status::kOk) << error;
  }
  void TearDown() override {
    store::areas().close_all();
    std::filesystem::remove_all(dir);
  }
  void add(const char* honap, bool closed, bool deleted = false) {
    dbf::Table& t = *store::areas().find_alias("rendsz");
    ASSERT_EQ(t.append_blank(), dbf::Status::kOk);
    ASSERT_EQ(t.put(t.field_index("SZEMSZAM"), xbase::Value::text("17805121004")), dbf::Status::kOk) << t.last_error();
    ASSERT_EQ(t.put(t.field_index("HONAP"), xbase::Value::text(honap)), dbf::Status::kOk) << t.last_error();
    ASSERT_EQ(t.put(t.field_index("HOZAR"), xbase::Value::logical(closed)), dbf::Status::kOk) << t.last_error();
    if (deleted) {
      ASSERT_EQ(t.delete_record(), dbf::Status::kOk) << t.last_error();
    }
    ASSERT_EQ(t.commit(), dbf::Status::kOk);
  }
  std::string dir;
};

TEST_F(ClosedMonth, OnlyALiveClosedRecordOfThatMonthCounts) {
  add("02", true);
  add("03", false);
  add("03", true, /*deleted=*/true);
  add("04", false);
  EXPECT_TRUE(payroll::month_has_closed_record("02"));
  EXPECT_FALSE(payroll::month_has_closed_record("03"));
  EXPECT_FALSE(payroll::month_has_closed_record("05"));
  add("03", true);
  EXPECT_TRUE(payroll::month_has_closed_record("03"));
}

TEST_F(ClosedMonth, TablePositionIsKept) {
  add("01", false);
  add("02", true);
  dbf::Table& t = *store::areas().find_alias("rendsz");
  ASSERT_EQ(t.go_to(1), dbf::Status::kOk) << t.last_error();
  EXPECT_TRUE(payroll::month_has_closed_record("02"));
  EXPECT_EQ(t.recno(), 1u);
}

}  // namespace
