// Indexes as the table uses them: several open, one controlling, every one
// kept up to date by appends, replaces and deletes; seeks; FOR and UNIQUE;
// opening an index by its stored key; a stale index rebuilt at open.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "dbf/ntx.h"
#include "dbf/table.h"
#include "dbf_fixture.h"
#include "xbase/codepage.h"

using namespace dbf;
using namespace dbf_test;
using xbase::Value;
using namespace xbase::literals;

namespace {

// Each test gets table "t" with KOD (C 6), NEV (C 10) and OSSZEG (N 9.2). The helpers fill it,
// recompute index keys from the records, and list the table's records in its current order.
class IndexTest : public ScratchDir {
 protected:
  std::unique_ptr<Table> make(bool shared = false) {
    std::string err;
    EXPECT_EQ(Table::create(at("t"), {{"KOD", 'C', 6, 0, 0}, {"NEV", 'C', 10, 0, 0}, {"OSSZEG", 'N', 9, 2, 0}},
                            &err),
              Status::kOk);
    return open_table(at("t"), shared);
  }
  // Appends one record, fills all three fields and flushes, asserting each step.
  void add(Table& t, const std::string& kod, const std::string& nev, double osszeg) {
    ASSERT_EQ(t.append_blank(), Status::kOk) << t.last_error();
    ASSERT_EQ(t.put(0, Value::text(kod)), Status::kOk) << t.last_error();
    ASSERT_EQ(t.put(1, Value::text(nev)), Status::kOk) << t.last_error();
    ASSERT_EQ(t.put(2, Value::number(osszeg, 2)), Status::kOk) << t.last_error();
    ASSERT_EQ(t.flush(), Status::kOk) << t.last_error();
  }
  // The index's entries as (key, recno), compared with what the table holds.
  static std::vector<std::pair<std::string, std::uint32_t>> entries(NtxFile& f) {
    std::vector<std::pair<std::string, std::uint32_t>> out;
    std::string err;
    EXPECT_TRUE(f.scan([&](std::string_view k, std::uint32_t r) { out.emplace_back(std::string(k), r); }, &err))
        << err;
    return out;
  }
  // Visits every record in record-number order, whatever the caller's order, and collects
  // current_key(ix) with its record number. It sorts the pairs the way scan returns them, then
  // puts the caller's controlling order back so later walks are unaffected.
  static std::vector<std::pair<std::string, std::uint32_t>> expected(Table& t, int ix) {
    std::vector<std::pair<std::string, std::uint32_t>> out;
    int order = t.order();
    EXPECT_EQ(t.set_order(0), Status::kOk) << t.last_error();
    EXPECT_EQ(t.go_top(), Status::kOk) << t.last_error();
    while (!t.eof()) {
      out.emplace_back(t.current_key(ix), t.recno());
      if (t.skip() != Status::kOk) {
        ADD_FAILURE() << t.last_error();
        break;
      }
    }
    std::sort(out.begin(), out.end());
    EXPECT_EQ(t.set_order(order), Status::kOk) << t.last_error();
    return out;
  }
  // Follows whatever order currently controls go_top and skip.
  std::vector<std::uint32_t> walk(Table& t) {
    std::vector<std::uint32_t> out;
    EXPECT_EQ(t.go_top(), Status::kOk) << t.last_error();
    while (!t.eof()) {
      out.push_back(t.recno());
      if (t.skip() != Status::kOk) {
        ADD_FAILURE() << t.last_error();
        break;
      }
    }
    return out;
  }
};

TEST_F(IndexTest, EveryOpenIndexFollowsAppendReplaceAndDelete) {
  auto t = make();
  std::string err;
  ASSERT_EQ(t->create_index(at("kod"), "KOD", "", false, {}, &err), Status::kOk) << err;
  // The second key joins the 9-wide text of OSSZEG with NEV, so a change to either field moves its
  // entry.
  ASSERT_EQ(t->create_index(at("osszeg"), "STR(OSSZEG,9,2)+NEV", "", false, {}, &err), Status::kOk) << err;
  std::mt19937 rng(7);
  // KOD is drawn from 0..96 over 600 records, so duplicate keys are common.
  for (int i = 0; i < 600; ++i) add(*t, std::to_string(rng() % 97), "n" + std::to_string(rng() % 13), rng() % 500);
  // 300 edits cycle by i % 3: change KOD (index 0 moves), change OSSZEG (index 1 moves), or
  // delete. Deleted records stay visible here and so stay expected in both indexes.
  for (int i = 0; i < 300; ++i) {
    ASSERT_EQ(t->go_to(1 + rng() % 600), Status::kOk) << t->last_error();
    if (i % 3 == 0) {
      ASSERT_EQ(t->put(0, Value::text(std::to_string(rng() % 97))), Status::kOk) << t->last_error();
    }
    if (i % 3 == 1) {
      // For example, a draw of 100 gives -150.25, so negative amounts also go into the string key.
      ASSERT_EQ(t->put(2, Value::number(rng() % 500 - 250.25, 2)), Status::kOk) << t->last_error();
    }
    if (i % 3 == 2) {
      ASSERT_EQ(t->delete_record(), Status::kOk) << t->last_error();
    }
    ASSERT_EQ(t->flush(), Status::kOk);
  }
  for (int ix = 0; ix < 2; ++ix) {
    // Compares the contents with the keys recomputed from the records; verify adds the index
    // file's own check.
    EXPECT_EQ(entries(*t->index(ix)), expected(*t, ix)) << "index " << ix;
    EXPECT_TRUE(t->index(ix)->verify(&err)) << err;
  }
  // The controlling order drives skip; equal keys in record order.
  ASSERT_EQ(t->set_order(1), Status::kOk) << t->last_error();
  std::vector<std::pair<std::string, std::uint32_t>> seen;
  ASSERT_EQ(t->go_top(), Status::kOk) << t->last_error();
  while (!t->eof()) {
    seen.emplace_back(t->current_key(0), t->recno());
    ASSERT_EQ(t->skip(), Status::kOk) << t->last_error();
  }
  // The walk must equal the sorted (KOD key, recno) list, so equal keys come back in ascending
  // record number.
  EXPECT_EQ(seen, expected(*t, 0));
  ASSERT_EQ(t->go_bottom(), Status::kOk) << t->last_error();
  EXPECT_EQ(t->recno(), seen.back().second);
  // One step back from the bottom reaches the next-to-last entry of this order.
  ASSERT_EQ(t->skip(-1), Status::kOk) << t->last_error();
  EXPECT_EQ(t->recno(), seen[seen.size() - 2].second);
}

TEST_F(IndexTest, SeekExactSoftAndByPrefix) {
  auto t = make();
  std::string err;
  // Records 1 to 5 get KOD B10, A20, B11, B10 and D01, so key order is A20(2), B10(1), B10(4),
  // B11(3), D01(5).
  for (auto [k, n] : std::vector<std::pair<std::string, std::string>>{
           {"B10", "b"}, {"A20", "a"}, {"B11", "c"}, {"B10", "d"}, {"D01", "e"}})
    add(*t, k, n, 1);
  ASSERT_EQ(t->create_index(at("kod"), "KOD", "", false, {}, &err), Status::kOk);
  // A soft seek that misses still sets found false but stops on the next greater key: "C" lands on
  // D01 (record 5), while "Z" has nothing after it and ends at eof. A key padded with spaces to
  // the field width matches exactly.
  struct {
    const char* key;
    bool soft;
    bool found;
    std::uint32_t recno;  // 0: end of file
  } cases[] = {
      {"B10", false, true, 1},  // equal keys: the lowest record first
      {"B1", false, true, 1},   // a prefix
      {"B11   ", false, true, 3}, {"C", false, false, 0}, {"C", true, false, 5},
      {"Z", true, false, 0},    {"A", false, true, 2},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(t->seek(Value::text(c.key), c.soft), Status::kOk);
    EXPECT_EQ(t->found(), c.found) << c.key;
    if (c.recno == 0)
      EXPECT_TRUE(t->eof()) << c.key;
    else
      EXPECT_EQ(t->recno(), c.recno) << c.key;
  }
  ASSERT_EQ(t->seek(Value::text("B10")), Status::kOk) << t->last_error();
  // From the first B10 (record 1), the next entry is the other B10, record 4.
  ASSERT_EQ(t->skip(), Status::kOk) << t->last_error();
  EXPECT_EQ(t->recno(), 4u);
  // Hidden deleted records are passed over by a seek.
  ASSERT_EQ(t->go_to(1), Status::kOk) << t->last_error();
  ASSERT_EQ(t->delete_record(), Status::kOk) << t->last_error();
  // With deleted records hidden, the seek passes over deleted record 1 and still reports found, on
  // record 4.
  t->set_hide_deleted(true);
  ASSERT_EQ(t->seek(Value::text("B10")), Status::kOk) << t->last_error();
  EXPECT_TRUE(t->found());
  EXPECT_EQ(t->recno(), 4u);
  // Numeric keys.
  ASSERT_EQ(t->create_index(at("num"), "OSSZEG", "", false, {}, &err), Status::kOk) << err;
  ASSERT_EQ(t->go_to(5), Status::kOk) << t->last_error();
  // A negative amount with decimals; seeking the number -12.5 must find this record.
  ASSERT_EQ(t->put(2, Value::number(-12.5, 2)), Status::kOk) << t->last_error();
  ASSERT_EQ(t->seek(Value::number(-12.5)), Status::kOk) << t->last_error();
  EXPECT_TRUE(t->found());
  EXPECT_EQ(t->recno(), 5u);
}

TEST_F(IndexTest, ForConditionUniqueAndProgress) {
  auto t = make();
  // Record r gets OSSZEG r - 1 and KOD "K" plus (r - 1) % 10, so the ten keys repeat every ten
  // records.
  for (int i = 0; i < 250; ++i) add(*t, "K" + std::to_string(i % 10), "x", i);
  std::string err;
  std::vector<std::uint64_t> progress;
  // FOR keeps records 101 to 250 (OSSZEG 100 and up), and UNIQUE keeps one entry per key: the
  // first qualifying records, 101 (K0) to 110 (K9).
  ASSERT_EQ(t->create_index(at("uniq"), "KOD", "OSSZEG >= 100", true,
                            [&](std::uint64_t done, std::uint64_t) { progress.push_back(done); }, &err),
            Status::kOk)
      << err;
  EXPECT_EQ(progress, (std::vector<std::uint64_t>{100, 200, 250}));
  std::vector<std::uint32_t> expect;
  for (std::uint32_t r = 101; r <= 110; ++r) expect.push_back(r);
  EXPECT_EQ(walk(*t), expect);
  // A record that stops meeting the condition leaves the index.
  ASSERT_EQ(t->go_to(101), Status::kOk) << t->last_error();
  // OSSZEG 5 fails the condition, so record 101's K0 entry is removed and 9 entries remain.
  ASSERT_EQ(t->put(2, Value::number(5)), Status::kOk) << t->last_error();
  ASSERT_EQ(t->flush(), Status::kOk) << t->last_error();
  auto e = entries(*t->index(0));
  EXPECT_EQ(e.size(), 9u);
  // Opened again, the key and the condition come from the file.
  t.reset();
  t = open_table(at("t"));
  // The upper-case name still opens the index. Key, unique flag and FOR condition are read from
  // the file, since nothing else is passed.
  ASSERT_EQ(t->open_index(at("UNIQ"), &err), Status::kOk) << err;
  EXPECT_EQ(t->index_key(0), "KOD");
  EXPECT_TRUE(t->index(0)->meta().unique);
  EXPECT_EQ(t->index(0)->meta().for_expr, "OSSZEG >= 100");
  EXPECT_EQ(walk(*t).size(), 9u);
}

TEST_F(IndexTest, BadKeysAreRefusedWithTheReason) {
  auto t = make();
  std::string err;
  // An unknown field name is refused with kInvalid, and the name appears in the message.
  EXPECT_EQ(t->create_index(at("x"), "NINCS", "", false, {}, &err), Status::kInvalid);
  EXPECT_NE(err.find("NINCS"), std::string::npos);
  EXPECT_EQ(t->create_index(at("x"), "KOD+", "", false, {}, &err), Status::kInvalid);
  // A dangling operator and the sum of character field KOD with numeric field OSSZEG are both
  // refused.
  EXPECT_EQ(t->create_index(at("x"), "KOD + OSSZEG", "", false, {}, &err), Status::kInvalid);
  // No refused create leaves an x.ntx behind.
  EXPECT_FALSE(std::filesystem::exists(at("x.ntx")));
  EXPECT_EQ(t->open_index(at("nincs"), &err), Status::kNotFound);
  // 3000 bytes of 'z' are not an index, so opening it gives kCorrupt and the message names the
  // file.
  spit(at("rossz.ntx"), std::string(3000, 'z'));
  EXPECT_EQ(t->open_index(at("rossz"), &err), Status::kCorrupt);
  EXPECT_NE(err.find("rossz.ntx"), std::string::npos);
}

TEST_F(IndexTest, StaleIndexIsRebuiltAtOpen) {
  auto t = make();
  for (int i = 0; i < 50; ++i) add(*t, "K" + std::to_string(i % 7), "x", i);
  std::string err;
  ASSERT_EQ(t->create_index(at("kod"), "KOD", "", false, {}, &err), Status::kOk);
  t.reset();
  // A reader in another process that keeps the index open meanwhile.
  auto live = open_table(at("t"), true);
  ASSERT_EQ(live->open_index(at("kod"), &err), Status::kOk) << err;
  // A writer killed between begin_change and end_change.
  pid_t pid = fork();
  // The child marks the index as being changed, inserts a key for record 999, and exits without
  // end_change.
  if (pid == 0) {
    NtxStatus st;
    std::string e;
    auto f = NtxFile::open(at("kod.ntx"), false, &st, &e);
    if (f && f->begin_change(&e)) f->insert(std::string(6, 'Z'), 999, &e);
    _exit(0);  // no end_change: the mark stays
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  NtxStatus st = NtxStatus::kOk;
  // A fresh open refuses the marked file with kStale instead of using a half-changed index.
  EXPECT_FALSE(NtxFile::open(at("kod.ntx"), true, &st, &err));
  ASSERT_EQ(st, NtxStatus::kStale);
  // The running reader is told, not misled.
  EXPECT_EQ(live->seek(Value::text("K3")), Status::kCorrupt);
  EXPECT_NE(live->last_error().find("rebuilt"), std::string::npos) << live->last_error();
  live.reset();
  t = open_table(at("t"));
  ASSERT_EQ(t->open_index(at("kod"), &err), Status::kOk) << err;
  // Opening through the table rebuilds the stale index and reports it. The contents then equal the
  // keys recomputed from the records, so the record-999 entry is gone.
  EXPECT_TRUE(t->index_was_rebuilt(0));
  EXPECT_EQ(entries(*t->index(0)), expected(*t, 0));
}

}  // namespace

namespace {

TEST_F(IndexTest, AFailedIndexChangeHoldsUpNobody) {
  {
    auto t = make();
    add(*t, "A", "x", 1);
    std::string err;
    ASSERT_EQ(t->create_index(at("kod"), "KOD", "", false, {}, &err), Status::kOk);
    ASSERT_EQ(t->create_index(at("nev"), "NEV", "", false, {}, &err), Status::kOk);
  }
  std::string err;
  auto a = open_table(at("t"), true);
  ASSERT_EQ(a->open_index(at("kod"), &err), Status::kOk);
  ASSERT_EQ(a->open_index(at("nev"), &err), Status::kOk);
  // Another writer dies in the middle of a change of the second index.
  pid_t pid = fork();
  if (pid == 0) {
    NtxStatus st;
    std::string e;
    auto f = NtxFile::open(at("nev.ntx"), false, &st, &e);
    // Exit code 0 means begin_change succeeded, so nev.ntx stays marked after the child dies.
    if (f && f->begin_change(&e)) _exit(0);
    _exit(1);
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  ASSERT_EQ(WEXITSTATUS(wstatus), 0);
  // a's append touches both open indexes. The marked nev.ntx makes it fail, and the message names
  // that file.
  EXPECT_NE(a->append_blank(), Status::kOk);
  EXPECT_NE(a->last_error().find("nev.ntx"), std::string::npos) << a->last_error();
  // The first index was begun and must have been released: a second writer
  // gets through (a hang here ends the test run by the alarm).
  alarm(20);
  auto b = open_table(at("t"), true);
  // b opens only kod, so the marked nev.ntx plays no part in its append.
  ASSERT_EQ(b->open_index(at("kod"), &err), Status::kOk) << err;
  EXPECT_EQ(b->append_blank(), Status::kOk) << b->last_error();
  alarm(0);
}

}  // namespace

namespace {

TEST_F(IndexTest, PackZapAndReindexLeaveEveryIndexTrue) {
  auto t = make();
  std::string err;
  // OSSZEG runs 0 to 39 over records 1 to 40.
  for (int i = 0; i < 40; ++i) add(*t, "K" + std::to_string(i % 9), "n" + std::to_string(i % 5), i);
  ASSERT_EQ(t->create_index(at("kod"), "KOD", "", false, {}, &err), Status::kOk);
  ASSERT_EQ(t->create_index(at("nev"), "NEV+KOD", "OSSZEG > 10", false, {}, &err), Status::kOk);
  // Records 1, 4, ..., 40 are deleted, 14 in all, which leaves the 26 checked after pack.
  for (std::uint32_t n = 1; n <= 40; n += 3) {
    ASSERT_EQ(t->go_to(n), Status::kOk) << t->last_error();
    ASSERT_EQ(t->delete_record(), Status::kOk) << t->last_error();
  }
  auto check = [&](const char* when) {
    for (int ix = 0; ix < 2; ++ix) {
      auto want = expected(*t, ix);
      // The FOR condition OSSZEG > 10 keeps low amounts out of index 1, so they are dropped from
      // the expected list too.
      if (ix == 1) {  // the condition
        std::erase_if(want, [&](const auto& e) {
          EXPECT_EQ(t->go_to(e.second), Status::kOk) << t->last_error();
          return t->get_number(2) <= 10;
        });
      }
      EXPECT_EQ(entries(*t->index(ix)), want) << when << ", index " << ix;
    }
  };
  // Pack drops the deleted records and renumbers the rest, so both indexes must now point at the
  // new numbers.
  ASSERT_EQ(t->pack(), Status::kOk) << t->last_error();
  EXPECT_EQ(t->reccount(), 26u);
  check("after pack");
  ASSERT_EQ(t->reindex(), Status::kOk);
  check("after reindex");
  // Zap empties the table and both indexes. The append of Z with amount 50 meets the condition and
  // must reach both.
  ASSERT_EQ(t->zap(), Status::kOk);
  EXPECT_TRUE(entries(*t->index(0)).empty());
  EXPECT_TRUE(entries(*t->index(1)).empty());
  ASSERT_EQ(t->go_top(), Status::kOk) << t->last_error();
  EXPECT_TRUE(t->eof());
  add(*t, "Z", "z", 50);
  check("after an append to the zapped table");
}

}  // namespace

TEST_F(IndexTest, AnIndexHeldTooLongByAnotherProcessIsReportedAsLocked) {
  auto t = make();
  add(*t, "A", "Alfa", 1);
  std::string err;
  ASSERT_EQ(t->create_index(at("kod"), "KOD", "", false, {}, &err), Status::kOk) << err;
  t.reset();
  int ready[2];
  // The pipe lets the parent wait until the child actually holds its change.
  ASSERT_EQ(::pipe(ready), 0);
  pid_t pid = ::fork();
  if (pid == 0) {
    NtxStatus st;
    auto f = NtxFile::open(at("kod.ntx"), false, &st, &err);
    // The child begins a change and then pauses until it is killed, holding the index the whole
    // time.
    if (f && f->begin_change(&err)) {
      char c = 1;
      (void)!::write(ready[1], &c, 1);
      ::pause();
    }
    ::_exit(1);
  }
  char c;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  // The static patience is lowered so open_index gives up with kLocked instead of waiting out the
  // child.
  NtxFile::set_lock_patience(200);
  auto shared = open_table(at("t"), true);
  ASSERT_EQ(shared->open_index(at("kod"), &err), Status::kLocked) << err;
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  NtxFile::set_lock_patience(10000);
}
