// Shared helpers of the table tests: a scratch directory per test and a
// small payroll-like table.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "dbf/table.h"

namespace dbf_test {

inline std::string make_scratch_dir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "dbftest-XXXXXX").string();
  char* d = mkdtemp(tmpl.data());
  return d ? std::string(d) : std::string();
}

class ScratchDir : public ::testing::Test {
 protected:
  void SetUp() override { dir = make_scratch_dir(); }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string at(const std::string& name) const { return dir + "/" + name; }
  std::string dir;
};

inline std::vector<dbf::Field> people_fields() {
  return {{"SZEMSZAM", 'C', 12, 0, 0}, {"NEV", 'C', 30, 0, 0}, {"BER", 'N', 8, 0, 0},
          {"SZORZO", 'N', 6, 2, 0},    {"BELEP", 'D', 8, 0, 0}, {"AKTIV", 'L', 1, 0, 0},
          {"MEGJ", 'M', 10, 0, 0}};
}

inline std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void spit(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline std::unique_ptr<dbf::Table> open_table(const std::string& path, bool shared = false,
                                              bool read_only = false) {
  dbf::Status s;
  std::string err;
  auto t = dbf::Table::open(path, dbf::OpenOptions{shared, read_only}, &s, &err);
  EXPECT_TRUE(t) << err;
  return t;
}

}  // namespace dbf_test
