// The table list's current table opened for a record menu and closed after
// it: the code tables in their own directories, a table the run keeps open
// left open, and a missing file reported.
#include "codes/aktall.h"

#include "screen_fixture.h"
#include "store/session.h"
#include "ui/table_list.h"

using codes_test::T;

namespace {

class Aktall : public codes_test::Screens {};

TEST_F(Aktall, OpensTheCodeTableInItsDirectoryAndClosesItAgain) {
  make(company, "bktgh25.dbf", {{{"BKTGH", T("100")}}});
  make(common, "jogcim25.dbf", {{{"JOGCIM", T("101")}}});
  keys("");
  dbf::WorkAreas& wa = store::areas();
  for (int row : {5, 6}) {
    ui::select_table(row);
    ASSERT_TRUE(codes::NYAKTALL()) << row;
    const std::string alias = ui::ALLOM(row).alias;
    EXPECT_EQ(wa.current(), wa.area_of(alias));
    ASSERT_NE(wa.table(), nullptr);
    EXPECT_EQ(wa.table()->reccount(), 1u) << alias;
    codes::ZAKTALL();
    EXPECT_EQ(wa.area_of(alias), 0) << alias << " left open";
  }
}

TEST_F(Aktall, ATableTheRunHasOpenStaysOpen) {
  make(company, "hozott25.dbf");
  keys("");
  dbf::WorkAreas& wa = store::areas();
  wa.select(0);
  ASSERT_TRUE(store::NETUSE(company + "/hozott25", "hozott", false, 1));
  const int area = wa.current();
  ui::select_table(4);
  ASSERT_TRUE(codes::NYAKTALL());
  EXPECT_EQ(wa.current(), area);
  codes::ZAKTALL();
  EXPECT_EQ(wa.area_of("hozott"), area);
}

TEST_F(Aktall, AMissingTableIsReportedAndNothingIsCurrent) {
  keys("");
  ui::select_table(8);
  EXPECT_FALSE(codes::NYAKTALL());
  EXPECT_EQ(store::areas().area_of("egyseg"), 0);
  ASSERT_FALSE(messages.empty());
  EXPECT_NE(messages.back().find("egyseg25"), std::string::npos) << messages.back();
}

}  // namespace
