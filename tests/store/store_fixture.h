// Helpers of the data-store tests: a scratch company (company and common
// directories), tables written field by field, and the store's messages
// and program end caught instead of shown.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dbf/table.h"
#include "store/create.h"
#include "store/session.h"
#include "xbase/memvar.h"

namespace store_test {

struct QuitCalled {};

class Company : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "storetest-XXXXXX").string();
    root = mkdtemp(tmpl.data());
    company = root + "/DEMO/2025";
    common = root + "/BER";
    std::filesystem::create_directories(company);
    std::filesystem::create_directories(common);
    store::set_dirs({company, common, company});
    store::set_message_handler([this](int, std::string_view t) { messages.emplace_back(t); });
    store::set_status_handler({});
    store::set_key_poll({});
    store::set_quit_handler([] { throw QuitCalled{}; });
    xbase::Memvars& m = xbase::Memvars::global();
    m.set("EV", xbase::Value::text("25"));
    m.set("HO", xbase::Value::text("03"));
    m.set("HALO", xbase::Value::logical(false));
    m.set("CTBS", xbase::Value::logical(true));
    m.set("CTELJ", xbase::Value::logical(false));
    m.set("MUPD", xbase::Value::text(""));
    store::areas().close_all();
    store::areas().set_hide_deleted(false);
  }
  void TearDown() override {
    store::areas().close_all();
    std::filesystem::remove_all(root);
  }

  // A catalogue table in `dir` with `rows`, each a list of field=value.
  using Row = std::vector<std::pair<std::string, xbase::Value>>;
  void make(const std::string& dir, const std::string& file, const std::vector<Row>& rows = {}) {
    std::string error;
    ASSERT_EQ(store::create_table(dir + "/" + file, &error), dbf::Status::kOk) << error;
    fill(dir + "/" + file, rows);
  }
  // A table of the given fields.
  void make(const std::string& path, std::vector<dbf::Field> fields, const std::vector<Row>& rows) {
    std::string error;
    ASSERT_EQ(dbf::Table::create(path, std::move(fields), &error), dbf::Status::kOk) << error;
    fill(path, rows);
  }
  void fill(const std::string& path, const std::vector<Row>& rows) {
    dbf::Status st;
    std::string error;
    auto t = dbf::Table::open(path, dbf::OpenOptions{false, false}, &st, &error);
    ASSERT_TRUE(t) << error;
    for (const Row& r : rows) {
      ASSERT_EQ(t->append_blank(), dbf::Status::kOk);
      for (const auto& [f, v] : r) ASSERT_EQ(t->put(t->field_index(f), v), dbf::Status::kOk) << f;
    }
    ASSERT_EQ(t->commit(), dbf::Status::kOk) << t->last_error();
  }
  static std::unique_ptr<dbf::Table> open(const std::string& path) {
    dbf::Status st;
    std::string error;
    return dbf::Table::open(path, dbf::OpenOptions{true, true}, &st, &error);
  }
  static std::string text(dbf::Table& t, const std::string& f) {
    xbase::Value v;
    EXPECT_EQ(t.get(t.field_index(f), v), dbf::Status::kOk) << t.last_error();
    return v.str;
  }
  bool exists(const std::string& path) const { return std::filesystem::exists(path); }

  std::string root, company, common;
  std::vector<std::string> messages;
};

inline xbase::Value T(std::string_view s) { return xbase::Value::text(s); }
inline xbase::Value N(double n) { return xbase::Value::number(n); }

}  // namespace store_test
