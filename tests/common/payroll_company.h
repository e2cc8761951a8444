// A company's year directory opened the way berctl opens one for a batch
// calculation (the drive setting, the year directory as working directory,
// the run's tables, settings and code tables), with the payroll month `ho`.
// The caller restores the working directory and closes the work areas.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "../common/run_command.h"
#include "app/settings.h"
#include "app/startup.h"
#include "codes/loaders.h"
#include "codes/tables.h"
#include "store/session.h"
#include "xbase/memvar.h"

namespace testing_support {

// A fresh demo suite (berctl init-demo) in a new temporary directory named
// after `stem`; *root is that directory, and the answer is the demo
// company's year directory.
inline ::testing::AssertionResult make_demo_suite(const std::string& stem, std::string* root, std::string* company) {
  std::string tmpl = (std::filesystem::temp_directory_path() / (stem + "-XXXXXX")).string();
  if (!mkdtemp(tmpl.data())) return ::testing::AssertionFailure() << "no temporary directory";
  *root = tmpl;
  const auto made = berctl("init-demo " + *root);
  if (made.status != 0) return ::testing::AssertionFailure() << made.out;
  *company = *root + "/ORVANEK/BER/DEMO/2025";
  return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult open_payroll_company(const std::string& drive, const std::string& year_dir,
                                                        const char* ho) {
  setenv("BER_DRIVE", drive.c_str(), 1);
  std::filesystem::current_path(year_dir);
  std::string error;
  if (!app::open_company_for_batch("00101", "2025", &error)) return ::testing::AssertionFailure() << error;
  app::set_setting_defaults();
  app::load_settings(store::dirs().common);
  xbase::Memvars::global().set("HO", xbase::Value::text(ho));
  codes::TOMBOK();
  // The start's table maintenance loads the return rows; a batch open
  // does not, and the tax modes are read from them.
  if (!codes::ASZOBE()) return ::testing::AssertionFailure() << "return rows not loaded";
  return ::testing::AssertionSuccess();
}

}  // namespace testing_support
