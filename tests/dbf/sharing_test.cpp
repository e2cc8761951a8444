// Shared use: opens, record and file locks between open files (OFD locks
// make two opens in one process behave as two workstations), and several
// processes writing one table with two indexes at once.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

#include "dbf/ntx.h"
#include "dbf/table.h"
#include "dbf_fixture.h"
#include "xbase/strings.h"

using namespace dbf;
using namespace dbf_test;
using xbase::Value;

namespace {

// Each test starts from a freshly created table "kozos" whose five fields sit at positions 0 to 4
// in the order listed, and put and get below address them by those positions.
class SharingTest : public ScratchDir {
 protected:
  void SetUp() override {
    ScratchDir::SetUp();
    std::string err;
    // The ASSERT aborts the test if creation fails, so every test can rely on an existing, empty
    // table.
    ASSERT_EQ(Table::create(at("kozos"), {{"IRO", 'N', 2, 0, 0}, {"SORSZ", 'N', 6, 0, 0}, {"ADAT", 'C', 20, 0, 0},
                                          {"VALT", 'N', 6, 0, 0}, {"VSZOV", 'C', 10, 0, 0}},
                            &err),
              Status::kOk);
  }
  // Gives the text a writer stores in ADAT; for example, writer 3 at sequence 17 gives "w3s17". It
  // is unique per (writer, seq), so the final check can derive each record's expected ADAT from
  // its own IRO and SORSZ.
  static std::string data_of(int writer, int seq) { return "w" + std::to_string(writer) + "s" + std::to_string(seq); }
  // Gives the text stored in VSZOV next to the count in VALT; for example, change 2 gives "v2".
  // The final check can then require the two fields to agree.
  static std::string text_of(int change) { return "v" + std::to_string(change); }
};

TEST_F(SharingTest, OpensAndLocksExcludeEachOther) {
  Status s;
  std::string err;
  // The comment below calls {false, false} exclusive, so the first flag asks for shared use; a and
  // b both open shared and coexist.
  auto a = Table::open(at("kozos"), {true, false}, &s, &err);
  ASSERT_TRUE(a) << err;
  auto b = Table::open(at("kozos"), {true, false}, &s, &err);
  ASSERT_TRUE(b) << err;
  // Exclusive while shared opens exist: held, to be retried.
  EXPECT_FALSE(Table::open(at("kozos"), {false, false}, &s, &err));
  EXPECT_EQ(s, Status::kLocked);
  // After a's append, b's lock on record 1 is refused at the next steps, so the append left record
  // 1 locked for a.
  ASSERT_EQ(a->append_blank(), Status::kOk);  // locks record 1
  ASSERT_EQ(b->append_blank(), Status::kOk);  // record 2
  EXPECT_EQ(b->recno(), 2u);
  EXPECT_EQ(a->reccount(), 2u);  // sees b's append
  // While a holds record 1, b can take neither that record's lock nor the whole-file lock. Both
  // calls return kLocked at once instead of waiting.
  EXPECT_EQ(b->lock_record(1), Status::kLocked);
  EXPECT_EQ(b->lock_file(), Status::kLocked);
  ASSERT_EQ(b->go_to(1), Status::kOk) << b->last_error();
  // go_to only positions the cursor and takes no lock, so a write on record 1 by b is refused with
  // kNotLocked.
  EXPECT_EQ(b->put(0, Value::number(5)), Status::kNotLocked);
  // a still holds record 1 from its append, so its write to ADAT succeeds.
  ASSERT_EQ(a->put(2, Value::text("egy")), Status::kOk);
  a->unlock_all();  // writes, then releases
  // b can lock record 1 only after a's unlock_all.
  ASSERT_EQ(b->lock_record(1), Status::kOk);
  Value v;
  ASSERT_EQ(b->get(2, v), Status::kOk) << b->last_error();
  EXPECT_EQ(v.str.substr(0, 3), "egy");  // the lock re-read the record
  b->unlock_all();
  // b's unlock_all also released record 2 from b's own append, so no record locks remain and a can
  // take the file lock.
  ASSERT_EQ(a->lock_file(), Status::kOk);
  // While another open holds the file lock, b can neither append nor lock an existing record.
  EXPECT_EQ(b->append_blank(), Status::kLocked);  // appends wait for the file lock
  EXPECT_EQ(b->lock_record(2), Status::kLocked);
  a->unlock_all();
  // Once a releases the file lock, b's append succeeds as record 3.
  EXPECT_EQ(b->append_blank(), Status::kOk);
  // Closing both shared opens lets the exclusive open below succeed, which was refused earlier
  // while they existed.
  a.reset();
  b.reset();
  auto x = Table::open(at("kozos"), {false, false}, &s, &err);
  ASSERT_TRUE(x) << err;
  // An exclusive open refuses any further open of the table with kLocked, shared ones included.
  EXPECT_FALSE(Table::open(at("kozos"), {true, true}, &s, &err));
  EXPECT_EQ(s, Status::kLocked);
}

TEST_F(SharingTest, IndexChangesOfOthersAreSeenAndStuckLocksDoNotHang) {
  std::string err;
  {
    auto t = open_table(at("kozos"));
    // The scope closes t before the two shared opens below.
    ASSERT_EQ(t->create_index(at("adat"), "ADAT", "", false, {}, &err), Status::kOk) << err;
  }
  Status s;
  auto a = Table::open(at("kozos"), {true, false}, &s, &err);
  auto b = Table::open(at("kozos"), {true, false}, &s, &err);
  ASSERT_TRUE(a && b) << err;
  ASSERT_EQ(a->open_index(at("adat"), &err), Status::kOk) << err;
  ASSERT_EQ(b->open_index(at("adat"), &err), Status::kOk) << err;
  // For each key, b appends, writes ADAT and releases. a's seek then goes through the index file
  // and must find the entry b added after a opened it.
  for (const char* key : {"alma", "korte", "szilva"}) {
    ASSERT_EQ(b->append_blank(), Status::kOk);
    ASSERT_EQ(b->put(2, Value::text(key)), Status::kOk) << b->last_error();
    b->unlock_all();
    // a has read the index before; it must see b's new key.
    ASSERT_EQ(a->seek(Value::text(key)), Status::kOk);
    EXPECT_TRUE(a->found()) << key;
    // a lands on the very record b just appended.
    EXPECT_EQ(a->recno(), b->recno()) << key;
  }
  // b changes a key; a's walk in key order follows.
  ASSERT_EQ(b->seek(Value::text("alma")), Status::kOk) << b->last_error();
  ASSERT_TRUE(b->found());
  ASSERT_EQ(b->lock_record(b->recno()), Status::kOk);
  ASSERT_EQ(b->put(2, Value::text("zab")), Status::kOk) << b->last_error();
  b->unlock_all();
  std::vector<std::string> order;
  Value v;
  // Records 1, 2 and 3 now hold zab, korte and szilva. Record order would give zab, korte, szilva,
  // but following the ADAT index gives korte, szilva, zab, so the old "alma" entry must be gone
  // and the new one placed last.
  ASSERT_EQ(a->go_top(), Status::kOk) << a->last_error();
  while (!a->eof()) {
    ASSERT_EQ(a->get(2, v), Status::kOk) << a->last_error();
    // rtrim strips the padding of the 20-wide ADAT field.
    order.push_back(std::string(xbase::rtrim(v.str)));
    ASSERT_EQ(a->skip(), Status::kOk) << a->last_error();
  }
  EXPECT_EQ(order, (std::vector<std::string>{"korte", "szilva", "zab"}));

  // A process stuck in the middle of an append: the others get "locked",
  // to retry, not a hang.
  File stuck;
  // stuck opens the table's file directly, apart from any Table.
  ASSERT_TRUE(stuck.open(a->path(), true, &err));
  // Holding the one byte at kAppendLockByte makes a's append return kLocked at once.
  ASSERT_EQ(stuck.lock(kAppendLockByte, 1, true), LockResult::kOk);
  EXPECT_EQ(a->append_blank(), Status::kLocked);
  // Closing stuck's file drops its lock, so a's retry succeeds.
  stuck.close();
  EXPECT_EQ(a->append_blank(), Status::kOk);
}

// Four processes append 5,000 records each and change random records under
// record locks; nothing is lost and both indexes hold every record in order.
TEST_F(SharingTest, FourWritersLoseNothing) {
  constexpr int kWriters = 4;
  // Four writers with 5000 appends each make 20000 records to account for at the end.
  constexpr int kAppends = 5000;
  {
    auto t = open_table(at("kozos"));
    std::string err;
    // STR(IRO,2)+STR(SORSZ,6) is distinct for each (writer, seq) pair.
    ASSERT_EQ(t->create_index(at("kulcs"), "STR(IRO,2)+STR(SORSZ,6)", "", false, {}, &err), Status::kOk) << err;
    // VSZOV is rewritten by each random change, so this index's entries move while the other
    // writers append.
    ASSERT_EQ(t->create_index(at("valt"), "VSZOV", "", false, {}, &err), Status::kOk) << err;
  }
  std::vector<pid_t> kids;
  for (int w = 1; w <= kWriters; ++w) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // The child leaves only through _exit. Its rc names the failing step: 2 open, 3 append, 7
    // first puts, 4 flush after the append, 5 go_to, 8 lock, 9 get, 10 update puts, 6 flush after
    // the change.
    if (pid == 0) {
      int rc = 0;
      Status s;
      std::string err;
      auto t = Table::open(at("kozos"), {true, false}, &s, &err);
      if (!t || t->open_index(at("kulcs"), &err) != Status::kOk || t->open_index(at("valt"), &err) != Status::kOk)
        _exit(2);
      // Seeding with the writer number makes each writer's sequence of random choices repeatable.
      std::mt19937 rng(w);
      // A nonzero rc ends the loop after the current round.
      for (int i = 1; i <= kAppends && rc == 0; ++i) {
        while ((s = t->append_blank()) == Status::kLocked) usleep(100);
        if (s != Status::kOk) rc = 3;
        if (rc == 0 &&
            (t->put(0, Value::number(w)) != Status::kOk || t->put(1, Value::number(i)) != Status::kOk ||
             t->put(2, Value::text(data_of(w, i))) != Status::kOk || t->put(3, Value::number(0)) != Status::kOk ||
             t->put(4, Value::text(text_of(0))) != Status::kOk))
          rc = 7;
        if (t->flush() != Status::kOk) rc = 4;
        // Releasing the new record lets other writers lock it for their random changes.
        t->unlock_all();
        if (i % 4 == 0) {
          // n falls in 1..reccount and counts the other writers' appends too; for example, with 37
          // records, 1 + rng() % 37 gives 1 to 37.
          std::uint32_t n = 1 + rng() % t->reccount();
          if (t->go_to(n) != Status::kOk) rc = 5;
          while ((s = t->lock_record(n)) == Status::kLocked) usleep(100);
          if (s != Status::kOk) rc = 8;
          Value v;
          // VALT is read only after the lock, which by the first test re-reads the record. The +1
          // therefore builds on the latest stored count, and two writers cannot both write the
          // same next value.
          if (t->get(3, v) != Status::kOk) rc = 9;
          int change = static_cast<int>(v.num) + 1;
          // VALT and VSZOV change together, so VSZOV must always equal text_of(VALT).
          if (t->put(3, Value::number(change)) != Status::kOk || t->put(4, Value::text(text_of(change))) != Status::kOk)
            rc = 10;
          if (t->flush() != Status::kOk) rc = 6;
          // Only n is released here; the appended record was released at the end of the append
          // step.
          t->unlock_record(n);
        }
      }
      _exit(rc);
    }
    kids.push_back(pid);
  }
  for (pid_t p : kids) {
    int st = 0;
    // Each child is reaped; the status printed on failure carries the rc that names the step.
    waitpid(p, &st, 0);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << "writer status " << st;
  }
  auto t = open_table(at("kozos"));
  std::string err;
  ASSERT_EQ(t->open_index(at("kulcs"), &err), Status::kOk) << err;
  ASSERT_EQ(t->open_index(at("valt"), &err), Status::kOk) << err;
  ASSERT_EQ(t->reccount(), static_cast<std::uint32_t>(kWriters * kAppends));
  // Order 0 means no controlling index, so go_top and skip walk in record-number order.
  ASSERT_EQ(t->set_order(0), Status::kOk) << t->last_error();
  std::set<std::pair<int, int>> seen;
  Value v;
  std::vector<std::pair<std::string, std::uint32_t>> want[2];
  ASSERT_EQ(t->go_top(), Status::kOk) << t->last_error();
  while (!t->eof()) {
    ASSERT_EQ(t->get(0, v), Status::kOk) << t->last_error();
    int w = static_cast<int>(v.num);
    ASSERT_EQ(t->get(1, v), Status::kOk) << t->last_error();
    int i = static_cast<int>(v.num);
    ASSERT_EQ(t->get(2, v), Status::kOk) << t->last_error();
    // Each record's ADAT must match its own IRO and SORSZ; substr skips the field's padding.
    EXPECT_EQ(v.str.substr(0, data_of(w, i).size()), data_of(w, i)) << t->recno();
    ASSERT_EQ(t->get(3, v), Status::kOk) << t->last_error();
    int change = static_cast<int>(v.num);
    ASSERT_EQ(t->get(4, v), Status::kOk) << t->last_error();
    // The trailing space keeps a short text from matching a longer one: "v1 " does not match a
    // stored "v12".
    EXPECT_EQ(v.str.substr(0, text_of(change).size() + 1), text_of(change) + " ") << t->recno();
    // A duplicated (writer, seq) pair would leave the set smaller than 20000 even though reccount
    // matched.
    seen.insert({w, i});
    // Records the (key, recno) pair that each of the two indexes must hold for this record.
    for (int ix = 0; ix < 2; ++ix) want[ix].emplace_back(t->current_key(ix), t->recno());
    ASSERT_EQ(t->skip(), Status::kOk) << t->last_error();
  }
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(kWriters * kAppends));
  for (int ix = 0; ix < 2; ++ix) {
    // Sorting by key, then record number, gives the order the scan must return, with equal keys in
    // ascending record order.
    std::sort(want[ix].begin(), want[ix].end());
    std::vector<std::pair<std::string, std::uint32_t>> got;
    // scan returns every stored entry in order, so equality shows that nothing is missing, extra
    // or out of place.
    ASSERT_TRUE(t->index(ix)->scan([&](std::string_view k, std::uint32_t r) { got.emplace_back(std::string(k), r); },
                                   &err))
        << err;
    EXPECT_EQ(got, want[ix]) << "index " << ix;
  }
}

}  // namespace
