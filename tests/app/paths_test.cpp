// DOS paths onto directories here, and the check of path components that
// come from data or the keyboard.
#include "app/paths.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

class Paths : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "pathtest-XXXXXX").string();
    root = mkdtemp(tmpl.data());
    fs::create_directories(root + "/c/ORVANEK/BER/Demo/2025");
    fs::create_directories(root + "/h/orvanek/ber");
    setenv("BER_DRIVE", (root + "/c").c_str(), 1);
    setenv("BER_DRIVE_H", (root + "/h").c_str(), 1);
    unsetenv("BER_DRIVE_Q");
    old_cwd = fs::current_path();
    fs::current_path(root + "/c/ORVANEK/BER/Demo/2025");
  }
  void TearDown() override {
    fs::current_path(old_cwd);
    unsetenv("BER_DRIVE");
    unsetenv("BER_DRIVE_H");
    fs::remove_all(root);
  }
  std::string root;
  fs::path old_cwd;
};

TEST_F(Paths, DrivesAreDirectoriesAndNamesMatchInAnyCase) {
  const std::string c = root + "/c", h = root + "/h";
  struct Case {
    const char* dos;
    std::string expected;
  };
  const Case cases[] = {
      {"\\ORVANEK\\BER\\", c + "/ORVANEK/BER"},
      {"\\orvanek\\ber\\demo\\2025", c + "/ORVANEK/BER/Demo/2025"},
      {"C:\\ORVANEK\\prgok.dbf", c + "/ORVANEK/prgok.dbf"},  // not there yet: as written
      {"H:\\ORVANEK\\BER\\", h + "/orvanek/ber"},
      {"Q:\\ADAT", c + "/ADAT"},  // an unmapped drive is the current one
      {"..\\2026\\log.dbf", "../2026/log.dbf"},
      {"..\\", ".."},
      {"", "."},
      {"dolgoz25.dbf", "dolgoz25.dbf"},
  };
  for (const Case& k : cases) EXPECT_EQ(app::dos_path(k.dos), k.expected) << k.dos;
}

TEST_F(Paths, WithoutBerDriveTheRootIsSlash) {
  unsetenv("BER_DRIVE");
  EXPECT_EQ(app::drive_root('C'), "/");
  EXPECT_EQ(app::drive_root('h'), root + "/h") << "drive letters in either case";
}

TEST(ComponentCheck, RefusesWhatCouldLeaveTheDirectory) {
  for (const char* good : {"DEMO", "2025", "CEG_01", "Kft-2"}) EXPECT_EQ(app::component_problem(good), "") << good;
  for (const char* bad : {"", ".", "..", "../x", "a/b", "a\\b", "..DEMO", "C:", "A\tB", "X\x7f"})
    EXPECT_NE(app::component_problem(bad), "") << bad;
}

}  // namespace
