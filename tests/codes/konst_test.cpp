// The company constants stored under one lock: all or nothing.
#include "codes/konst.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>

#include "dbf/workareas.h"
#include "common/other_station.h"
#include "common/writes_fail.h"
#include "store/access.h"
#include "store/create.h"
#include "store/session.h"
#include "xbase/memvar.h"

namespace {

using xbase::Value;

class Konst : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "konsttest-XXXXXX").string();
    root = mkdtemp(tmpl.data());
    store::set_dirs({root, root, root});
    store::set_message_handler([this](int, std::string_view t) { messages.emplace_back(t); });
    store::set_key_poll({});
    xbase::Memvars::global().set("EV", Value::text("25"));
    std::string error;
    ASSERT_EQ(store::create_table(root + "/konst25", &error), dbf::Status::kOk) << error;
    store::areas().close_all();
    store::areas().select(1);
    ASSERT_TRUE(store::NETUSE(root + "/konst25", "konst", true, 1));
    dbf::Table& t = *store::current_table();
    ASSERT_EQ(t.append_blank(), dbf::Status::kOk);
    ASSERT_EQ(t.put(t.field_index("VASARN"), Value::number(50)), dbf::Status::kOk) << t.last_error();
    ASSERT_EQ(t.put(t.field_index("TBKH"), Value::text("N")), dbf::Status::kOk) << t.last_error();
    ASSERT_EQ(t.commit(), dbf::Status::kOk) << t.last_error();
    t.unlock_all();
    ASSERT_EQ(t.go_top(), dbf::Status::kOk) << t.last_error();
    codes::read_constants(t);
  }
  void TearDown() override {
    store::areas().close_all();
    std::filesystem::remove_all(root);
  }
  double stored(const char* field) {
    dbf::Table& t = *store::current_table();
    EXPECT_EQ(t.go_top(), dbf::Status::kOk) << t.last_error();
    return t.get_number(t.field_index(field));
  }

  std::string root;
  std::vector<std::string> messages;
};

TEST_F(Konst, StoredWholeUnderTheLock) {
  xbase::Memvars& m = xbase::Memvars::global();
  EXPECT_EQ(m.get("KVASARN").num, 50);
  m.set("KVASARN", Value::number(60));
  m.set("KTBKH", Value::text("I"));
  ASSERT_TRUE(codes::write_constants(*store::current_table()));
  EXPECT_EQ(stored("VASARN"), 60);
  EXPECT_TRUE(messages.empty());
}

TEST_F(Konst, LockFailureLeavesRecordAndValuesAsTheyWere) {
  test_common::OtherStation other(root + "/konst25.dbf", {false, true});
  ASSERT_TRUE(other.ready());
  xbase::Memvars& m = xbase::Memvars::global();
  m.set("KVASARN", Value::number(75));
  m.set("KTBKH", Value::text("I"));
  EXPECT_FALSE(codes::write_constants(*store::current_table()));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(stored("VASARN"), 50);
  EXPECT_EQ(m.get("KVASARN").num, 50);
  EXPECT_EQ(m.get("KTBKH").str, "N");
}

// A write that fails, for one field (a text where the record keeps a
// number) or for the record (the disk refuses it): false, the table's error
// shown, nothing of the record written, not even the fields before the
// refused one, and the values read back from the record on disk.
TEST_F(Konst, FailedWriteStoresNothingAndSaysWhy) {
  struct Case {
    const char* what;
    bool disk_refuses;
    Value vasarn;
  } cases[] = {
      {"a text for a number", false, Value::text("x")},
      {"the disk refuses", true, Value::number(60)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages.clear();
    xbase::Memvars& m = xbase::Memvars::global();
    m.set("KBETSZ", Value::number(7));  // a field before VASARN
    m.set("KVASARN", c.vasarn);
    m.set("KTBKH", Value::text("I"));  // one after it
    {
      std::optional<test_common::WritesFail> full_disk;
      if (c.disk_refuses) full_disk.emplace();
      ASSERT_TRUE(!full_disk || full_disk->ok());
      EXPECT_FALSE(codes::write_constants(*store::current_table()));
    }
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("konst25.dbf"), std::string::npos) << messages[0];
    EXPECT_EQ(stored("BETSZ"), 0);
    EXPECT_EQ(stored("VASARN"), 50);
    EXPECT_EQ(m.get("KBETSZ").num, 0);
    EXPECT_EQ(m.get("KVASARN").num, 50);
    EXPECT_EQ(m.get("KTBKH").str, "N");
  }
}

}  // namespace

#include "term/console.h"
#include "term/headless.h"
#include "ui/session.h"

namespace {

// The screen itself: the Sunday rate typed over, the form accepted and
// confirmed, the record stored.
TEST_F(Konst, ScreenEditsConfirmsAndStores) {
  store::areas().close_all();
  xbase::Memvars& m = xbase::Memvars::global();
  m.set("HALO", Value::logical(false));
  m.set("CTELJ", Value::logical(false));
  m.set("IDOKRS", Value::logical(false));
  m.set("CTBS", Value::logical(true));
  term::HeadlessBackend dev;
  // Past KBETSZ, KVASARN = 100 (a full field moves on), PgDn accepts the
  // form, Enter answers "Igen".
  dev.add_keys(term::parse_key_script("{Enter}100{PgDn}{Enter}").keys);
  term::Console con(dev);
  ui::set_console(&con);
  EXPECT_TRUE(codes::KONSTBE());
  EXPECT_EQ(m.get("KVASARN").num, 100);
  EXPECT_FALSE(m.get("CTBKH").log);
  ASSERT_TRUE(store::NETUSE(root + "/konst25", "konst", true, 1));
  EXPECT_EQ(stored("VASARN"), 100);
}

}  // namespace

namespace {

// The small business tax period: an end before the start is refused and the
// clerk corrects it.
TEST_F(Konst, PeriodEndBeforeItsStartIsRefused) {
  store::areas().close_all();
  xbase::Memvars& m = xbase::Memvars::global();
  m.set("HALO", Value::logical(false));
  m.set("CTELJ", Value::logical(false));
  m.set("IDOKRS", Value::logical(false));
  term::HeadlessBackend dev;
  // Thirteen rates and the health-insurance switch passed; start 05, end 03
  // (refused: the cursor stays), end 06, accepted, "Igen".
  dev.add_keys(term::parse_key_script("{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}"
                                      "{Enter}{Enter}{Enter}0503{Home}06{PgDn}{Enter}")
                   .keys);
  term::Console con(dev);
  ui::set_console(&con);
  EXPECT_TRUE(codes::KONSTBE());
  EXPECT_EQ(m.get("KIVK").str, "05");
  EXPECT_EQ(m.get("KIVV").str, "06");
}

}  // namespace
