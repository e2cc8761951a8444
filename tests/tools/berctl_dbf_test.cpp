// berctl dbf: the commands an administrator runs on a live data directory.
#include <gtest/gtest.h>

#include "common/run_command.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

#include "dbf/table.h"
#include "xbase/codepage.h"
#include "xbase/date.h"

namespace {

using testing_support::berctl;
using CmdResult = testing_support::CommandResult;

class BerctlDbf : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "berctldbf-XXXXXX").string();
    dir = mkdtemp(tmpl.data());
    std::string err;
    ASSERT_EQ(dbf::Table::create(dir + "/DOLGOZ25",
                                 {{"SZEMSZAM", 'C', 12, 0, 0}, {"NEV", 'C', 20, 0, 0}, {"BER", 'N', 8, 0, 0},
                                  {"BELEP", 'D', 8, 0, 0}},
                                 &err),
              dbf::Status::kOk);
    dbf::Status s;
    auto t = dbf::Table::open(dir + "/dolgoz25", {false, false}, &s, &err);
    ASSERT_TRUE(t) << err;
    const char* names[] = {"Kovács, Ödön", "Nagy \"Béla\"", "Szabó Éva"};
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(t->append_blank(), dbf::Status::kOk) << t->last_error();
      ASSERT_EQ(t->put(0, xbase::Value::text("00000000000" + std::to_string(3 - i))), dbf::Status::kOk)
          << t->last_error();
      ASSERT_EQ(t->put(1, xbase::Value::text(xbase::utf8_to_cp852(names[i]))), dbf::Status::kOk) << t->last_error();
      ASSERT_EQ(t->put(2, xbase::Value::number(100000 * (i + 1))), dbf::Status::kOk) << t->last_error();
      ASSERT_EQ(t->put(3, xbase::Value::day(xbase::make_date(2025, 1, i + 1))), dbf::Status::kOk) << t->last_error();
    }
    ASSERT_EQ(t->go_to(2), dbf::Status::kOk) << t->last_error();
    ASSERT_EQ(t->delete_record(), dbf::Status::kOk) << t->last_error();
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string dir;
};

TEST_F(BerctlDbf, IndexSeekDumpInfoAndPack) {
  CmdResult r = berctl("dbf index " + dir + "/dolgoz25 " + dir + "/DOLG2 SZEMSZAM");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(std::filesystem::exists(dir + "/dolg2.ntx"));

  r = berctl("dbf seek " + dir + "/dolgoz25.dbf " + dir + "/dolg2 000000000001");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out,
            "record 3\n  SZEMSZAM = 000000000001\n  NEV = Szabó Éva\n  BER = 300000\n  BELEP = 20250103\n");
  r = berctl("dbf seek " + dir + "/dolgoz25 " + dir + "/dolg2 0000000000099");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "not found\n");

  r = berctl("dbf dump " + dir + "/dolgoz25 --index " + dir + "/dolg2.ntx --fields nev,BER");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out,
            "RECNO,NEV,BER,DELETED\r\n"
            "3,Szabó Éva,300000,F\r\n"
            "2,\"Nagy \"\"Béla\"\"\",200000,T\r\n"
            "1,\"Kovács, Ödön\",100000,F\r\n");
  r = berctl("dbf dump " + dir + "/dolgoz25 --fields NINCS");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.out.find("NINCS"), std::string::npos);

  r = berctl("dbf info " + dir + "/Dolgoz25");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("records:      3\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  BER         N 8,0\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("dolg2.ntx  key SZEMSZAM\n"), std::string::npos) << r.out;

  // While another process has the table open, pack refuses and changes nothing.
  std::string err;
  dbf::Status s;
  {
    auto held = dbf::Table::open(dir + "/dolgoz25", {true, true}, &s, &err);
    ASSERT_TRUE(held) << err;
    r = berctl("dbf pack " + dir + "/dolgoz25 --index " + dir + "/dolg2");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("in use by another user"), std::string::npos) << r.out;
    // The read-only commands work meanwhile.
    EXPECT_EQ(berctl("dbf seek " + dir + "/dolgoz25 " + dir + "/dolg2 0000000000").status, 0);
  }
  r = berctl("dbf pack " + dir + "/dolgoz25 --index " + dir + "/dolg2");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("2 records kept, 1 removed"), std::string::npos) << r.out;
  r = berctl("dbf seek " + dir + "/dolgoz25 " + dir + "/dolg2 000000000001");
  EXPECT_EQ(r.out.substr(0, 9), "record 2\n");

  r = berctl("dbf index " + dir + "/dolgoz25 " + dir + "/x 'NEV+'");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find("NEV+"), std::string::npos) << r.out;
  r = berctl("dbf info " + dir + "/nincs");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find("nincs.dbf"), std::string::npos) << r.out;
}

}  // namespace

namespace {

std::string file_bytes(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  std::string out;
  if (!f) return out;
  std::array<char, 4096> buf;
  std::size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), f)) > 0) out.append(buf.data(), n);
  std::fclose(f);
  return out;
}

void put_bytes(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

TEST_F(BerctlDbf, CheckReportsEveryProblemAndChangesNothing) {
  ASSERT_EQ(berctl("dbf index " + dir + "/dolgoz25.dbf " + dir + "/dolg225.ntx SZEMSZAM").status, 0);
  CmdResult r = berctl("dbf check " + dir);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("dolgoz25.dbf,ok,"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("dolg225.ntx,ok,3 entries agree"), std::string::npos) << r.out;

  // A key changed behind the index's back, a number field overwritten with
  // garbage, and what a killed rebuild leaves.
  const std::string table = dir + "/dolgoz25.dbf";
  std::string b = file_bytes(table);
  const std::size_t rec1 = 32 + 4 * 32 + 1;
  b.replace(rec1 + 1, 12, "999999999999");
  b.replace(rec1 + 1 + 12 + 20, 8, "  1e5xx ");
  put_bytes(table, b);
  put_bytes(dir + "/dolg225.ntx.tmp4242", "half");
  const std::string before_dbf = file_bytes(table), before_ntx = file_bytes(dir + "/dolg225.ntx");
  r = berctl("dbf check " + dir);
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("dolgoz25.dbf,error,\"record 1, field BER: '  1e5xx ' is not a valid value\""), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("dolg225.ntx,error,record 1 is missing (key '999999999999')"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("dolg225.ntx.tmp4242,warning,"), std::string::npos) << r.out;
  EXPECT_EQ(file_bytes(table), before_dbf);
  EXPECT_EQ(file_bytes(dir + "/dolg225.ntx"), before_ntx);
  EXPECT_TRUE(std::filesystem::exists(dir + "/dolg225.ntx.tmp4242"));

  // An index that missed an append is named with the reason: a warning,
  // as the next open rebuilds it; the data itself is sound.
  std::filesystem::remove(dir + "/dolg225.ntx.tmp4242");
  b = file_bytes(table);
  b.replace(rec1 + 1 + 12 + 20, 8, "  100000");
  b.replace(rec1 + 1, 12, "000000000003");
  put_bytes(table, b);
  ASSERT_EQ(berctl("dbf index " + dir + "/dolgoz25.dbf " + dir + "/dolg225.ntx SZEMSZAM").status, 0);
  {
    dbf::Status s;
    std::string err;
    auto t = dbf::Table::open(dir + "/dolgoz25", {false, false}, &s, &err);
    ASSERT_TRUE(t) << err;
    ASSERT_EQ(t->append_blank(), dbf::Status::kOk);
  }
  r = berctl("dbf check " + dir);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("dolg225.ntx,warning,"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("knows 3 records but the table holds 4"), std::string::npos) << r.out;
}

}  // namespace
