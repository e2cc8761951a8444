// The saved settings rogan<YY>.dbm: defaults, last year's file carried
// into the new year, and values read back as they were saved.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/context.h"
#include "app/settings.h"
#include "xbase/memvar.h"

namespace {

namespace fs = std::filesystem;

TEST(Settings, LastYearsFileIsCarriedOverAndLoaded) {
  const std::string dir = (fs::temp_directory_path() / "rogantest").string();
  fs::remove_all(dir);
  fs::create_directories(dir);
  xbase::Memvars& m = xbase::Memvars::global();
  app::set_year_values();

  app::set_setting_defaults();
  app::load_settings(dir);  // nothing saved yet: the defaults stay
  EXPECT_EQ(m.get("MEMLNO").str, " ");
  EXPECT_EQ(m.get("MEMTSZ").str, std::string(11, ' '));

  // Saved as last year's file.
  m.set("EV", xbase::Value::text("24"));
  m.set("MEMLNO", xbase::Value::text("I"));
  m.set("MEMTSZ", xbase::Value::text("12345678901"));
  ASSERT_TRUE(app::save_settings(dir));
  ASSERT_TRUE(fs::exists(dir + "/rogan24.dbm"));

  app::set_year_values();
  app::set_setting_defaults();
  app::load_settings(dir);
  EXPECT_TRUE(fs::exists(dir + "/rogan25.dbm")) << "copied into the new year";
  EXPECT_EQ(m.get("MEMLNO").str, "I");
  EXPECT_EQ(m.get("MEM1E").str, " ");
  EXPECT_EQ(m.get("MEMTSZ").str, "12345678901");
  fs::remove_all(dir);
}

}  // namespace
