/*
 * Tests for NtxFile on its own, without a table: key encoding, bulk build, seeks, and inserts and
 * removes made between begin_change and end_change. Further tests cover two handles on one file, a
 * writer killed in a change, damaged files, and a lock holder that never lets go. Each test works
 * in its own temp directory, named by process id and test name and removed before and after the
 * test. Results are checked against std::set or multiset models of (key, record) pairs, walked
 * both forwards and backwards. Equal keys must therefore come in record order.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>

#include "dbf/ntx.h"
#include "xbase/date.h"

using namespace dbf;
namespace fs = std::filesystem;

namespace {

class NtxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep parallel runs and separate tests out of each other's
    // directories, and remove_all first clears any directory of the same name.
    dir_ = fs::temp_directory_path() / ("ntx_test_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string path(const char* name) const { return (dir_ / name).string(); }

  // Every index here uses the same key expression; only the key size and the unique flag vary.
  static NtxMeta meta(int key_size, bool unique = false) {
    NtxMeta m;
    m.key_expr = "SZEMSZAM";
    m.key_size = key_size;
    m.unique = unique;
    return m;
  }

  // On failure this adds a non-fatal failure with the error and returns null, so callers
  // ASSERT_TRUE on the pointer before using it.
  static std::unique_ptr<NtxFile> open_ok(const std::string& p) {
    NtxStatus st;
    std::string err;
    auto f = NtxFile::open(p, false, &st, &err);
    EXPECT_TRUE(f) << err;
    return f;
  }

  fs::path dir_;
};

using Entry = std::pair<std::string, std::uint32_t>;

// Left-pads with zeros so byte order matches numeric order, for example key_of(42) is
// 000000000042. n must have at most width digits.
std::string key_of(int n, int width = 12) {
  std::string s = std::to_string(n);
  return std::string(static_cast<std::size_t>(width) - s.size(), '0') + s;
}

// first and next return record numbers, with 0 past the end; current_key is read at each step.
std::vector<Entry> all_forward(NtxFile& f) {
  std::vector<Entry> out;
  for (std::uint32_t r = f.first(); r != 0; r = f.next()) out.emplace_back(f.current_key(), r);
  return out;
}

// Walks backwards from last, then reverses, so a correct index gives the same list as all_forward.
std::vector<Entry> all_backward(NtxFile& f) {
  std::vector<Entry> out;
  for (std::uint32_t r = f.last(); r != 0; r = f.prev()) out.emplace_back(f.current_key(), r);
  std::reverse(out.begin(), out.end());
  return out;
}

}  // namespace

// Text is space-padded or cut to the key size. A date becomes eight digits, and date 0 becomes
// blanks. Numbers are zero-padded to the width with the given decimals.
TEST(NtxKey, ValuesBecomeSortableKeyBytes) {
  EXPECT_EQ(ntx_key(xbase::Value::text("abc"), 5, 0), "abc  ");
  EXPECT_EQ(ntx_key(xbase::Value::text("abcdef"), 3, 0), "abc");
  EXPECT_EQ(ntx_key(xbase::Value::day(xbase::make_date(2025, 3, 1)), 8, 0), "20250301");
  EXPECT_EQ(ntx_key(xbase::Value::day(0), 8, 0), "        ");
  EXPECT_EQ(ntx_key(xbase::Value::logical(true), 1, 0), "T");
  EXPECT_EQ(ntx_key(xbase::Value::number(42), 5, 0), "00042");
  EXPECT_EQ(ntx_key(xbase::Value::number(-5), 3, 0), ",,'");
  EXPECT_EQ(ntx_key(xbase::Value::number(1.5), 6, 2), "001.50");
  // Byte order of the keys is the numeric order.
  double values[] = {-1000, -99.5, -12, -5, -0.25, 0, 0.25, 5, 12, 99.5, 1000};
  // Each adjacent pair is compared at width 8 with 2 decimals, across the sign change and zero.
  for (std::size_t i = 1; i < std::size(values); ++i) {
    EXPECT_LT(ntx_key(xbase::Value::number(values[i - 1]), 8, 2), ntx_key(xbase::Value::number(values[i]), 8, 2))
        << values[i - 1] << " < " << values[i];
  }
}

TEST_F(NtxTest, BuildKeepsKeyThenRecordOrderAtEverySize) {
  std::mt19937 rng(7);
  // 0 and 1 cover the empty and the single-entry build, next to sizes around 40 to 43 and large
  // counts.
  for (int n : {0, 1, 2, 40, 41, 42, 43, 1000, 20000}) {
    std::vector<NtxEntry> entries;
    std::multiset<Entry> model;
    for (int i = 0; i < n; ++i) {
      // Keys are drawn from n/3+1 values, so about three records share each key; record numbers
      // are 1..n.
      std::string k = key_of(static_cast<int>(rng() % (n / 3 + 1)));  // many equal keys
      entries.push_back({k, static_cast<std::uint32_t>(i + 1)});
      model.emplace(k, i + 1);
    }
    // The input is shuffled, so build itself must order by key and then by record.
    std::shuffle(entries.begin(), entries.end(), rng);
    std::uint64_t last_progress = 0;
    std::string err;
    ASSERT_TRUE(NtxFile::build(path("a.ntx"), meta(12), entries,
                               [&](std::uint64_t done, std::uint64_t) { last_progress = done; }, &err))
        << err;
    // The last progress call must report all n entries done.
    EXPECT_EQ(last_progress, static_cast<std::uint64_t>(n));
    auto f = open_ok(path("a.ntx"));
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->verify(&err)) << err;
    std::vector<Entry> want(model.begin(), model.end());
    EXPECT_EQ(all_forward(*f), want) << n;
    EXPECT_EQ(all_backward(*f), want) << n;
  }
}

TEST_F(NtxTest, SeekExactPrefixAndSoft) {
  std::vector<NtxEntry> entries = {{"KOVACS    ", 3}, {"KOVACS    ", 1}, {"KISS      ", 2},
                                   {"NAGY      ", 5}, {"ZALA      ", 4}};
  std::string err;
  // Keys are space-padded to size 10, and seek takes shorter strings as prefixes.
  ASSERT_TRUE(NtxFile::build(path("n.ntx"), meta(10), entries, nullptr, &err)) << err;
  auto f = open_ok(path("n.ntx"));
  bool found = false;
  EXPECT_EQ(f->seek("KOVACS", &found), 1u);  // equal keys in record order
  EXPECT_TRUE(found);
  EXPECT_EQ(f->next(), 3u);
  EXPECT_EQ(f->seek("KO", &found), 1u);  // a prefix
  EXPECT_TRUE(found);
  EXPECT_EQ(f->seek("LAKATOS", &found), 5u);  // soft: the next key
  EXPECT_FALSE(found);
  // Past the last key a soft seek returns 0.
  EXPECT_EQ(f->seek("ZZ", &found), 0u);
  EXPECT_FALSE(found);
  // go_to needs the exact key and record pair and returns 0 when that pair is missing.
  EXPECT_EQ(f->go_to("KOVACS", 3), 3u);
  EXPECT_EQ(f->prev(), 1u);
  EXPECT_EQ(f->go_to("KOVACS", 9), 0u);
}

TEST_F(NtxTest, InsertsAndRemovesMatchAModel) {
  std::string err;
  ASSERT_TRUE(NtxFile::build(path("m.ntx"), meta(12), {}, nullptr, &err)) << err;
  auto f = open_ok(path("m.ntx"));
  std::mt19937 rng(11);
  std::set<Entry> model;
  std::uint32_t next_rec = 1;
  // Each of the 30 rounds runs 400 operations, about two inserts per remove, in one change bracket
  // followed by verify. Record numbers only grow, so every pair is unique and a std::set serves as
  // the model even though keys repeat among 500 values.
  for (int round = 0; round < 30; ++round) {
    ASSERT_TRUE(f->begin_change(&err)) << err;
    for (int op = 0; op < 400; ++op) {
      if (model.empty() || rng() % 3 != 0) {
        std::string k = key_of(static_cast<int>(rng() % 500));
        ASSERT_TRUE(f->insert(k, next_rec, &err)) << err;
        model.emplace(k, next_rec++);
      } else {
        auto it = model.begin();
        // Picks a random existing pair to remove.
        std::advance(it, static_cast<long>(rng() % model.size()));
        ASSERT_TRUE(f->remove(it->first, it->second, &err)) << err;
        model.erase(it);
      }
    }
    ASSERT_TRUE(f->end_change(&err)) << err;
    ASSERT_TRUE(f->verify(&err)) << "round " << round << ": " << err;
  }
  std::vector<Entry> want(model.begin(), model.end());
  EXPECT_EQ(all_forward(*f), want);
  EXPECT_EQ(all_backward(*f), want);
  // Removing everything leaves an empty, usable index.
  ASSERT_TRUE(f->begin_change(&err));
  for (const auto& e : want) ASSERT_TRUE(f->remove(e.first, e.second, &err)) << err;
  ASSERT_TRUE(f->end_change(&err));
  EXPECT_EQ(f->first(), 0u);
  ASSERT_TRUE(f->begin_change(&err));
  ASSERT_TRUE(f->insert(key_of(1), 77, &err));
  ASSERT_TRUE(f->end_change(&err));
  EXPECT_EQ(f->first(), 77u);
}

TEST_F(NtxTest, UniqueIndexKeepsTheFirstRecordOfAKey) {
  std::string err;
  // BBB comes as record 2 and then as record 1, yet BBB 1 is kept, so build keeps the lowest
  // record number. The later insert of AAA 9 is dropped because AAA 5 is already there.
  ASSERT_TRUE(NtxFile::build(path("u.ntx"), meta(3, true), {{"BBB", 2}, {"AAA", 5}, {"BBB", 1}}, nullptr, &err));
  auto f = open_ok(path("u.ntx"));
  EXPECT_TRUE(f->meta().unique);
  ASSERT_TRUE(f->begin_change(&err));
  ASSERT_TRUE(f->insert("AAA", 9, &err));
  ASSERT_TRUE(f->insert("CCC", 8, &err));
  ASSERT_TRUE(f->end_change(&err));
  EXPECT_EQ(all_forward(*f), (std::vector<Entry>{{"AAA", 5}, {"BBB", 1}, {"CCC", 8}}));
}

TEST_F(NtxTest, AnotherHandlesChangeIsSeenAndTheCursorKeepsItsPlace) {
  std::vector<NtxEntry> entries;
  // Even keys 0..2998, each at record key+1.
  for (int i = 0; i < 3000; i += 2) entries.push_back({key_of(i), static_cast<std::uint32_t>(i + 1)});
  std::string err;
  ASSERT_TRUE(NtxFile::build(path("s.ntx"), meta(12), entries, nullptr, &err));
  // Two open file descriptions lock and cache independently, as two
  // processes do.
  auto reader = open_ok(path("s.ntx"));
  auto writer = open_ok(path("s.ntx"));
  bool found;
  // The reader is placed on key 1000, record 1001, before the writer changes anything.
  EXPECT_EQ(reader->seek(key_of(1000), &found), 1001u);
  ASSERT_TRUE(writer->begin_change(&err));
  // The writer inserts the odd keys and removes 1002, all in one change through a separate handle.
  for (int i = 1; i < 3000; i += 2) ASSERT_TRUE(writer->insert(key_of(i), static_cast<std::uint32_t>(i + 1), &err));
  ASSERT_TRUE(writer->remove(key_of(1002), 1003, &err));
  ASSERT_TRUE(writer->end_change(&err));
  EXPECT_EQ(reader->next(), 1002u);  // the key inserted right after ours
  EXPECT_EQ(reader->next(), 1004u);  // 1002 was removed
  // A fresh seek reaches a key that only the writer added.
  EXPECT_EQ(reader->seek(key_of(2999), &found), 3000u);
  EXPECT_TRUE(found);
}

TEST_F(NtxTest, AWriterKilledInTheMiddleLeavesAStaleIndex) {
  std::string err;
  ASSERT_TRUE(NtxFile::build(path("k.ntx"), meta(12), {{key_of(1), 1}}, nullptr, &err));
  pid_t pid = ::fork();
  // The child begins a change and inserts, then exits with no end_change. Opening in the parent
  // then fails with kStale and an error naming the file.
  if (pid == 0) {
    NtxStatus st;
    auto f = NtxFile::open(path("k.ntx"), false, &st, &err);
    if (!f || !f->begin_change(&err)) ::_exit(2);
    f->insert(key_of(2), 2, &err);
    ::_exit(0);  // no end_change: as if killed
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_EQ(WEXITSTATUS(status), 0);
  NtxStatus st;
  EXPECT_EQ(NtxFile::open(path("k.ntx"), false, &st, &err), nullptr);
  EXPECT_EQ(st, NtxStatus::kStale);
  EXPECT_NE(err.find("k.ntx"), std::string::npos);
  // A rebuild over it is the cure.
  ASSERT_TRUE(NtxFile::build(path("k.ntx"), meta(12), {{key_of(1), 1}, {key_of(2), 2}}, nullptr, &err));
  EXPECT_TRUE(open_ok(path("k.ntx")));
}

TEST_F(NtxTest, DamagedFilesAreRefusedWithTheirName) {
  std::vector<NtxEntry> entries;
  for (int i = 0; i < 500; ++i) entries.push_back({key_of(i), static_cast<std::uint32_t>(i + 1)});
  std::string err;
  ASSERT_TRUE(NtxFile::build(path("good.ntx"), meta(12), entries, nullptr, &err));
  std::string good;
  {
    std::ifstream in(path("good.ntx"), std::ios::binary);
    good.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  auto write = [&](const char* name, const std::string& bytes) {
    std::ofstream(path(name), std::ios::binary) << bytes;
    return path(name);
  };
  // A copy of the good file with the given bytes written over it, starting at offset at.
  auto patched = [&](std::size_t at, std::string bytes) {
    std::string b = good;
    b.replace(at, bytes.size(), bytes);
    return b;
  };
  NtxStatus st;
  // Each damaged file must fail to open with kCorrupt and an error naming it: one is cut to 700
  // bytes, three have header bytes overwritten.
  struct {
    const char* name;
    std::string bytes;
  } headers[] = {
      {"short.ntx", good.substr(0, 700)},
      {"sig.ntx", patched(0, std::string("\x99\x00", 2))},
      {"keysize.ntx", patched(14, std::string("\x00\x10", 2))},
      {"root.ntx", patched(4, std::string("\x00\x00\x00\x7F", 4))},
  };
  for (const auto& h : headers) {
    EXPECT_EQ(NtxFile::open(write(h.name, h.bytes), true, &st, &err), nullptr) << h.name;
    EXPECT_EQ(st, NtxStatus::kCorrupt) << h.name;
    EXPECT_NE(err.find(h.name), std::string::npos) << err;
  }
  // The root page's first child pointing far outside the file, and pointing
  // back to the root (a loop): reading stops with an error.
  std::uint32_t root = static_cast<unsigned char>(good[4]) | static_cast<unsigned char>(good[5]) << 8 |
                       static_cast<unsigned char>(good[6]) << 16;
  std::size_t first_item = root + (static_cast<unsigned char>(good[root + 2]) |
                                   static_cast<unsigned char>(good[root + 3]) << 8);
  std::string to_root{static_cast<char>(root), static_cast<char>(root >> 8), static_cast<char>(root >> 16), '\0'};
  for (std::string child : {std::string("\x00\x00\x00\x40", 4), to_root}) {
    // The header is intact, so open succeeds. The damage shows on the first descent: first returns
    // 0, last_status is kCorrupt with the file named, and verify fails.
    auto f = NtxFile::open(write("page.ntx", patched(first_item, child)), true, &st, &err);
    ASSERT_TRUE(f) << err;
    EXPECT_EQ(f->first(), 0u);
    EXPECT_EQ(f->last_status(), NtxStatus::kCorrupt);
    EXPECT_NE(f->last_error().find("page.ntx"), std::string::npos);
    EXPECT_FALSE(f->verify(&err));
  }
}

TEST_F(NtxTest, AStoppedHolderOfTheLockDoesNotHangTheOthers) {
  std::string err;
  ASSERT_TRUE(NtxFile::build(path("h.ntx"), meta(12), {{key_of(1), 1}}, nullptr, &err));
  int ready[2];
  // The child writes a byte only after begin_change succeeded, so the parent's read returns only
  // once the lock is held.
  ASSERT_EQ(::pipe(ready), 0);
  pid_t pid = ::fork();
  if (pid == 0) {
    NtxStatus st;
    auto f = NtxFile::open(path("h.ntx"), false, &st, &err);
    if (f && f->begin_change(&err)) {
      char c = 1;
      (void)!::write(ready[1], &c, 1);
      ::pause();  // holds the lock until killed
    }
    ::_exit(1);
  }
  char c;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  // With 300 ms of patience, begin_change gives up with kLocked and names the file. first also
  // ends with kLocked, so reads wait on the same lock.
  NtxFile::set_lock_patience(300);
  auto f = open_ok(path("h.ntx"));
  EXPECT_FALSE(f->begin_change(&err));
  EXPECT_EQ(f->last_status(), NtxStatus::kLocked);
  EXPECT_NE(err.find("h.ntx"), std::string::npos);
  EXPECT_EQ(f->first(), 0u);
  EXPECT_EQ(f->last_status(), NtxStatus::kLocked);
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  // set_lock_patience is set through the class, so it is restored here before later tests.
  NtxFile::set_lock_patience(10000);
  // The holder is gone: its lock went with it, its mark stays.
  NtxStatus st;
  // Open refuses with kStale, yet read_meta still returns the key expression and size, so the data
  // needed to build the index again stays readable.
  EXPECT_EQ(NtxFile::open(path("h.ntx"), false, &st, &err), nullptr);
  EXPECT_EQ(st, NtxStatus::kStale);
  NtxMeta m;
  ASSERT_TRUE(NtxFile::read_meta(path("h.ntx"), &m, &err)) << err;
  EXPECT_EQ(m.key_expr, "SZEMSZAM");
  EXPECT_EQ(m.key_size, 12);
}
