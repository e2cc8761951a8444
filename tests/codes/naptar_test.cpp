// The calendar screen: the months shown and MEMLNO read and saved.
#include "codes/naptar.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "dbf/table.h"
#include "store/create.h"
#include "store/session.h"
#include "term/console.h"
#include "term/headless.h"
#include "ui/session.h"
#include "xbase/codepage.h"
#include "xbase/memvar.h"

namespace {

using namespace xbase::literals;
using xbase::Value;

TEST(Naptarbe, ShowsTheYearAndSavesMemlno) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "naptartest-XXXXXX").string();
  const std::string root = mkdtemp(tmpl.data());
  store::set_dirs({root, root, root});
  std::vector<std::string> messages;
  store::set_message_handler([&](int, std::string_view t) { messages.emplace_back(t); });
  xbase::Memvars& m = xbase::Memvars::global();
  m.set("EV", Value::text("25"));
  m.set("MUEV", Value::text("2025"));
  m.set("HALO", Value::logical(false));
  m.set("MEMLNO", Value::text(" "));
  std::string error;
  ASSERT_EQ(store::create_table(root + "/naptar25", &error), dbf::Status::kOk) << error;
  {
    dbf::Status st;
    auto t = dbf::Table::open(root + "/naptar25.dbf", dbf::OpenOptions{false, false}, &st, &error);
    ASSERT_TRUE(t) << error;
    for (int i = 1; i <= 12; ++i) {
      ASSERT_EQ(t->append_blank(), dbf::Status::kOk) << t->last_error();
      ASSERT_EQ(t->put(t->field_index("HONEV"), Value::text(i == 1 ? "Január"_852 : "Hónap"_852)), dbf::Status::kOk)
          << t->last_error();
      ASSERT_EQ(t->put(t->field_index("HAVINAP"), Value::number(21)), dbf::Status::kOk) << t->last_error();
      ASSERT_EQ(t->put(t->field_index("FIZUNN"), Value::number(i == 1 ? 1 : 0)), dbf::Status::kOk) << t->last_error();
      ASSERT_EQ(t->put(t->field_index("N01"), Value::text(i == 1 ? "F" : "L")), dbf::Status::kOk) << t->last_error();
    }
    ASSERT_EQ(t->commit(), dbf::Status::kOk) << t->last_error();
  }
  term::HeadlessBackend dev;
  dev.add_keys(term::parse_key_script("i{Enter}").keys);
  term::Console con(dev);
  ui::set_console(&con);
  int saves = 0;
  EXPECT_TRUE(codes::NAPTARBE([&] { return ++saves == 1; }));
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(m.get("MEMLNO").str, "I");
  EXPECT_EQ(xbase::cp852_to_utf8(con.screen().read_row(1, 31, 47)), "N a p t á r  2025");
  // January: 21 working days, 1 paid holiday, 20 to work, 168 and 160 hours.
  EXPECT_EQ(con.screen().read_row(6, 14, 40), " 21   1   20    0  168  160");
  EXPECT_EQ(con.screen().read_row(6, 43, 43), "F");
  EXPECT_TRUE(messages.empty());
  std::filesystem::remove_all(root);
}

TEST(Naptarbe, MissingCalendarIsReported) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "naptartest-XXXXXX").string();
  const std::string root = mkdtemp(tmpl.data());
  store::set_dirs({root, root, root});
  std::vector<std::string> messages;
  store::set_message_handler([&](int, std::string_view t) { messages.emplace_back(t); });
  xbase::Memvars::global().set("EV", Value::text("25"));
  int saves = 0;
  EXPECT_FALSE(codes::NAPTARBE([&] { return ++saves > 0; }));
  EXPECT_EQ(saves, 0);
  EXPECT_EQ(messages.size(), 1u);
  std::filesystem::remove_all(root);
}

}  // namespace
