// The print file a report writes: positioning, the page header and rule,
// the page end, and the file's mode; read back through iconv as code page
// 852, as the printers and the Windows printing read it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "common/run_command.h"
#include "print/files.h"
#include "print/layout.h"
#include "print/writer.h"
#include "ui/named_values.h"
#include "xbase/codepage.h"
#include "xbase/date.h"
#include "xbase/memvar.h"

namespace {

using testing_support::run_command;

struct PageCounter : print::LayoutSink {
  void page_begin() override {}
  void run(const print::Run&) override {}
  void page_end() override {}
};

class WriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ber-prn-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    auto& mv = xbase::Memvars::global();
    mv.clear();
    mv.set("CN", xbase::Value::text(xbase::utf8_to_cp852("Minta Kft.")));
    mv.set("KDATE", xbase::Value::day(xbase::make_date(2025, 3, 31)));
    ui::set_named_int("SH", 76);
    ui::set_named_int("LAP", 0);
    unsetenv("BER_OPERATOR");
  }
  void TearDown() override {
    run_command("rm -rf " + dir_);
    xbase::Memvars::global().clear();
  }
  std::string utf8_of(const std::string& path) {
    const auto r = run_command("iconv -f CP852 -t UTF-8 " + path);
    EXPECT_EQ(r.status, 0) << r.out;
    return r.out;
  }
  std::string dir_;
};

TEST_F(WriterTest, HeaderRuleAndPageEndGolden) {
  ui::set_named_text("KESZITO", xbase::utf8_to_cp852("Bérszámfejtő Bt."));
  print::PrintFile f;
  std::string error;
  const std::string path = dir_ + "/bjegyz00.prn";
  ASSERT_TRUE(f.open(path, &error)) << error;
  f.control("\x1b(s16.67H");
  print::FEJ0(f, xbase::utf8_to_cp852("Bérjegyzék"));
  f.at(5, 0, print::VONAL());
  f.at(6, 0, xbase::utf8_to_cp852("Első sor"));
  print::FEJ0(f, "Lista");
  EXPECT_TRUE(print::LAPVEG(f));
  ASSERT_TRUE(f.close(&error)) << error;

  const std::string page1 =
      "\x1b(s16.67H\r\nMinta Kft." + std::string(54, ' ') + "Lapszám   1\r\nKészítette: Bérszámfejtő Bt." +
      std::string(37, ' ') + "2025.03.31\r\n" + std::string(33, ' ') + "Bérjegyzék\r\n\r\n";
  std::string rule;
  for (int i = 0; i < 76; ++i) rule += "─";
  const std::string page2 = "\x0c\r\r\nMinta Kft." + std::string(54, ' ') + "Lapszám   2\r\nKészítette: Bérszámfejtő Bt." +
                            std::string(37, ' ') + "2025.03.31\r\n" + std::string(35, ' ') + "Lista \x0c\r";
  EXPECT_EQ(utf8_of(path), page1 + rule + "\r\nElső sor" + page2);
  EXPECT_EQ(ui::named_int("LAP"), 2);

  // Going back to row 1 made exactly one page break: two pages, no blank one.
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  PageCounter pc;
  EXPECT_EQ(print::lay_out(bytes.str(), pc).pages, 2);
}

TEST_F(WriterTest, HeaderWithoutOperatorAndWithTheEnvironmentsOne) {
  struct Case {
    const char* env;
    std::string row2;
  };
  const std::vector<Case> cases = {
      {nullptr, std::string(65, ' ') + "2025.03.31"},
      {"Könyvelő Iroda", "Készítette: Könyvelő Iroda" + std::string(39, ' ') + "2025.03.31"},
  };
  for (const Case& c : cases) {
    if (c.env) setenv("BER_OPERATOR", c.env, 1);
    ui::set_named_int("LAP", 0);
    print::PrintFile f;
    std::string error;
    ASSERT_TRUE(f.open(dir_ + "/h.prn", &error)) << error;
    print::FEJ0(f, "T");
    ASSERT_TRUE(f.close(&error));
    std::istringstream lines(utf8_of(dir_ + "/h.prn"));
    std::string line;
    std::getline(lines, line);
    std::getline(lines, line);
    std::getline(lines, line);
    EXPECT_EQ(line, c.row2 + "\r");
  }
}

TEST_F(WriterTest, PositioningOnTheSameRowAndDownwards) {
  print::PrintFile f;
  std::string error;
  ASSERT_TRUE(f.open(dir_ + "/p.prn", &error));
  f.at(0, 10, "B");
  f.at(0, 2, "A");   // left: CR and blanks from column 0
  f.at(0, 3, "C");   // directly after
  f.at(2, 1, "D");   // two rows down
  f.control("\x12");  // not counted as a column
  f.at(2, 3, "E");
  ASSERT_TRUE(f.close(&error));
  std::ifstream in(dir_ + "/p.prn", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_EQ(s.str(), std::string(10, ' ') + "B\r  AC\r\n\r\n D\x12 E");
}

TEST_F(WriterTest, PrintFilesAreReadableByUserAndGroupOnlyAndNamedPerWorkstation) {
  const std::string path = dir_ + "/old00.prn";
  std::ofstream(path) << "an older list";
  ASSERT_EQ(chmod(path.c_str(), 0666), 0);
  print::PrintFile f;
  std::string error;
  ASSERT_TRUE(f.open(path, &error));
  f.at(0, 0, "x");
  ASSERT_TRUE(f.close(&error));
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(st.st_size, 1);

  // A link planted where the list is written is not followed.
  ASSERT_EQ(symlink((dir_ + "/elsewhere").c_str(), (dir_ + "/link00.prn").c_str()), 0);
  EXPECT_FALSE(f.open(dir_ + "/link00.prn", &error));
  EXPECT_FALSE(std::ifstream(dir_ + "/elsewhere").good());

  const std::string name = print::print_file_path("BJEGYZ");
  EXPECT_EQ(name, "bjegyz00_" + print::workstation() + ".prn");
  EXPECT_EQ(name.find_first_of("/ \\"), std::string::npos);
}

TEST_F(WriterTest, AnUnwritableDirectoryIsReported) {
  print::PrintFile f;
  std::string error;
  EXPECT_FALSE(f.open(dir_ + "/missing/x.prn", &error));
  EXPECT_NE(error.find(dir_ + "/missing/x.prn"), std::string::npos) << error;
  if (geteuid() != 0) {
    ASSERT_EQ(chmod(dir_.c_str(), 0500), 0);
    EXPECT_FALSE(f.open(dir_ + "/x.prn", &error));
    EXPECT_NE(error.find("x.prn"), std::string::npos) << error;
    chmod(dir_.c_str(), 0700);
  }
}

}  // namespace
