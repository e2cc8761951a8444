// A scratch company with a headless console: the key script is given per
// test, and the run's named values the screens read are set after the
// console (which clears them) is installed.
#pragma once

#include <memory>
#include <string>

#include "common/other_station.h"
#include "store/access.h"
#include "store/session.h"
#include "store/store_fixture.h"
#include "ui/session_fixture.h"
#include "xbase/memvar.h"
#include "xbase/strings.h"

namespace codes_test {

class Screens : public store_test::Company {
 protected:
  void TearDown() override {
    session.reset();
    Company::TearDown();
  }
  // Installs a console that will read `script`, and the run's values.
  void keys(const std::string& script, bool network = false) {
    session.reset();
    session = std::make_unique<Session>(script);
    xbase::Memvars& m = xbase::Memvars::global();
    m.set("EV", xbase::Value::text("25"));
    m.set("MUEV", xbase::Value::text("2025"));
    m.set("HO", xbase::Value::text("03"));
    m.set("HALO", xbase::Value::logical(network));
    m.set("XUS", xbase::Value::text("01"));
    m.set("CN", xbase::Value::text("Demo Kft"));
    m.set("MUPD", xbase::Value::text(""));
  }
  void set(const char* name, std::string_view text) {
    xbase::Memvars::global().set(name, xbase::Value::text(text));
  }
  std::string field(dbf::Table& t, std::uint32_t rec, const char* name) {
    EXPECT_EQ(t.go_to(rec), dbf::Status::kOk) << t.last_error();
    xbase::Value v;
    EXPECT_EQ(t.get(t.field_index(name), v), dbf::Status::kOk) << t.last_error();
    return v.str;
  }
  std::unique_ptr<Session> session;
};

inline xbase::Value T(std::string_view s) { return xbase::Value::text(s); }

}  // namespace codes_test
