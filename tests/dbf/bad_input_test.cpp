// Damaged files give a clear error naming the file; nothing crashes or
// hangs, and nothing is written to a file that could not be read.
#include <gtest/gtest.h>

#include <functional>

#include "dbf/table.h"
#include "dbf_fixture.h"

using namespace dbf;
using namespace dbf_test;
using xbase::Value;

namespace {

class BadInputTest : public ScratchDir {
 protected:
  std::string good() {
    std::string err;
    EXPECT_EQ(Table::create(at("jo"), {{"NEV", 'C', 10, 0, 0}, {"BER", 'N', 8, 0, 0}, {"MEGJ", 'M', 10, 0, 0}}, &err),
              Status::kOk);
    auto t = open_table(at("jo"));
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(t->append_blank(), Status::kOk) << t->last_error();
      EXPECT_EQ(t->put(0, Value::text("x" + std::to_string(i))), Status::kOk) << t->last_error();
      EXPECT_EQ(t->put(2, Value::text("memo " + std::to_string(i))), Status::kOk) << t->last_error();
    }
    t.reset();
    return slurp(at("jo.dbf"));
  }
};

TEST_F(BadInputTest, DamagedHeadersAreReportedWithTheFileName) {
  const std::string base = good();
  const std::size_t header = 32 + 3 * 32 + 1;
  struct Case {
    const char* name;
    std::function<void(std::string&)> damage;
    const char* says;
  } cases[] = {
      {"empty", [](std::string& b) { b.clear(); }, "shorter than a table header"},
      {"cut in the header", [](std::string& b) { b.resize(60); }, "ends inside its header"},
      {"not a table", [](std::string& b) { b[0] = 0x42; }, "not a dBASE III table"},
      {"header size too big", [](std::string& b) { b[8] = static_cast<char>(header + 32); }, "disagrees"},
      {"header size too small", [](std::string& b) { b[8] = static_cast<char>(header - 32); }, "header size"},
      {"no terminator", [](std::string& b) { b[header - 1] = 'X'; }, "header size"},
      {"record size", [](std::string& b) { b[10] = 7; }, "record size"},
      {"bad field type", [](std::string& b) { b[32 + 11] = 'Q'; }, "unknown type"},
      {"bad field name", [](std::string& b) { b[32] = '\x01'; }, "bad name"},
      {"count beyond the file", [](std::string& b) { b[4] = 100; }, "holds 3"},
      {"huge count", [](std::string& b) { b[7] = 0x7F; }, "the header counts"},
      // Fewer counted than held: one more record is an append in progress,
      // more than that a damaged count that would hide records.
      {"count zero with records", [](std::string& b) { b[4] = 0; }, "counts 0 records but the file holds 3"},
      {"count two short", [](std::string& b) { b[4] = 1; }, "counts 1 records but the file holds 3"},
      {"first record's deletion flag", [header](std::string& b) { b[header] = 'X'; }, "record 1 is damaged"},
  };
  for (const Case& c : cases) {
    std::string b = base;
    c.damage(b);
    spit(at("rossz.dbf"), b);
    spit(at("rossz.dbt"), slurp(at("jo.dbt")));
    Status s = Status::kOk;
    std::string err;
    auto t = Table::open(at("rossz"), OpenOptions{false, false}, &s, &err);
    EXPECT_FALSE(t) << c.name;
    EXPECT_EQ(s, Status::kCorrupt) << c.name;
    EXPECT_NE(err.find("rossz.dbf"), std::string::npos) << c.name << ": " << err;
    EXPECT_NE(err.find(c.says), std::string::npos) << c.name << ": " << err;
    EXPECT_EQ(slurp(at("rossz.dbf")), b) << c.name;
  }
}

TEST_F(BadInputTest, AGarbageDeletionFlagStopsTheReadAtThatRecord) {
  std::string b = good();
  const std::size_t rec = 32 + 3 * 32 + 1, size = 1 + 10 + 8 + 10;
  // One append in progress is not damage: its record is there, uncounted.
  std::string pending = b;
  pending[4] = 2;
  spit(at("jo.dbf"), pending);
  auto t = open_table(at("jo"));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->reccount(), 2u);
  t.reset();
  b[rec + 2 * size] = '\x07';
  spit(at("jo.dbf"), b);
  t = open_table(at("jo"));
  ASSERT_TRUE(t);
  std::vector<std::uint32_t> seen;
  Status s = Status::kOk;
  for (s = t->go_top(); s == Status::kOk && !t->eof(); s = t->skip()) seen.push_back(t->recno());
  EXPECT_EQ(s, Status::kCorrupt);
  EXPECT_EQ(seen, (std::vector<std::uint32_t>{1, 2}));
  EXPECT_NE(t->last_error().find("record 3 is damaged"), std::string::npos) << t->last_error();
  EXPECT_EQ(t->go_to(3), Status::kCorrupt);
  // A pack does not keep or drop it as if it were a record.
  t.reset();
  t = open_table(at("jo"));
  EXPECT_EQ(t->pack(), Status::kCorrupt);
  EXPECT_EQ(slurp(at("jo.dbf")), b);
}

TEST_F(BadInputTest, MemoOutOfRangeOrMissing) {
  good();
  auto t = open_table(at("jo"));
  ASSERT_EQ(t->go_to(2), Status::kOk) << t->last_error();
  std::string raw(t->raw_record());
  t.reset();
  // Point record 2's memo at block 999999.
  std::string b = slurp(at("jo.dbf"));
  std::size_t rec2 = 32 + 3 * 32 + 1 + 1 * (1 + 10 + 8 + 10);
  b.replace(rec2 + 19, 10, "    999999");
  spit(at("jo.dbf"), b);
  t = open_table(at("jo"));
  ASSERT_EQ(t->go_to(2), Status::kOk) << t->last_error();
  Value v;
  EXPECT_EQ(t->get(2, v), Status::kCorrupt);
  EXPECT_NE(t->last_error().find("jo.dbt"), std::string::npos) << t->last_error();
  EXPECT_NE(t->last_error().find("999999"), std::string::npos) << t->last_error();
  ASSERT_EQ(t->go_to(1), Status::kOk) << t->last_error();
  EXPECT_EQ(t->get(2, v), Status::kOk);
  EXPECT_EQ(v.str, "memo 0");
  t.reset();
  std::filesystem::remove(at("jo.dbt"));
  Status s;
  std::string err;
  EXPECT_FALSE(Table::open(at("jo"), {}, &s, &err));
  EXPECT_NE(err.find("jo.dbt"), std::string::npos) << err;
}

TEST_F(BadInputTest, NotAFileAndNoPermission) {
  std::filesystem::create_directory(at("konyvtar.dbf"));
  Status s;
  std::string err;
  EXPECT_FALSE(Table::open(at("konyvtar"), {}, &s, &err));
  EXPECT_NE(err.find("konyvtar.dbf"), std::string::npos);
  EXPECT_EQ(Table::create(at("nincs/ilyen/tabla"), {{"A", 'C', 1, 0, 0}}, &err), Status::kIo);
  struct {
    std::vector<Field> fields;
    const char* says;
  } bad[] = {
      {{}, "at least one field"},
      {{{"A B", 'C', 1, 0, 0}}, "bad name"},
      {{{"A", 'C', 0, 0, 0}}, "1 to 255"},
      {{{"A", 'N', 5, 4, 0}}, "numeric width"},
      {{{"A", 'X', 5, 0, 0}}, "unknown type"},
      {{{"A", 'C', 5, 0, 0}, {"a", 'N', 5, 0, 0}}, "twice"},
  };
  for (const auto& c : bad) {
    EXPECT_EQ(Table::create(at("t"), c.fields, &err), Status::kInvalid) << c.says;
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
  }
}

}  // namespace

namespace {

TEST_F(BadInputTest, IndexPagesOutsideTheFileStopMovesWithTheFileName) {
  std::string err;
  ASSERT_EQ(Table::create(at("t"), {{"KOD", 'C', 8, 0, 0}}, &err), Status::kOk);
  auto t = open_table(at("t"));
  for (int i = 0; i < 3000; ++i) {
    ASSERT_EQ(t->append_blank(), Status::kOk) << t->last_error();
    ASSERT_EQ(t->put(0, Value::text(std::to_string(i))), Status::kOk) << t->last_error();
  }
  ASSERT_EQ(t->create_index(at("kod"), "KOD", "", false, {}, &err), Status::kOk) << err;
  t.reset();
  // Every child pointer of the root page (Clipper layout: a count, the item
  // offsets, items beginning with the child page) points past the end.
  std::string b = slurp(at("kod.ntx"));
  auto u16 = [&](std::size_t o) { return static_cast<unsigned char>(b[o]) | (static_cast<unsigned char>(b[o + 1]) << 8); };
  std::size_t root = u16(4) | (static_cast<std::size_t>(u16(6)) << 16);
  int n = u16(root);
  ASSERT_GT(n, 0);
  for (int i = 0; i <= n; ++i) {
    std::size_t item = root + u16(root + 2 + 2 * i);
    b.replace(item, 4, std::string("\x00\xFC\xFF\x7F", 4));
  }
  spit(at("kod.ntx"), b);
  t = open_table(at("t"));
  ASSERT_EQ(t->open_index(at("kod"), &err), Status::kCorrupt);
  EXPECT_NE(err.find("kod.ntx"), std::string::npos) << err;
  // The damaged index stays out; natural order still works.
  EXPECT_EQ(t->index_count(), 0);
  EXPECT_EQ(t->recno(), 1u);
  EXPECT_EQ(t->skip(2999), Status::kOk);
  EXPECT_EQ(t->recno(), 3000u);
}

}  // namespace
