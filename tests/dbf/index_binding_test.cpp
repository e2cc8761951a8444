// An index is trusted only for the table state it was made for: the table,
// its generation (advanced by every pack) and its record count. A pack
// without the index, an index of another table, an older copy of the right
// index and records added without the index are all found when the index
// is opened, and the index is rebuilt with a notice; an append through an
// index that fell behind meanwhile adds nothing. A rebuild replaces the file
// under processes that keep the old one open, and they follow.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

#include "dbf/ntx.h"
#include "dbf/table.h"
#include "dbf_fixture.h"
#include "common/writes_fail.h"

using namespace dbf;
using namespace dbf_test;
using xbase::Value;

namespace {

// Fixture for the binding tests: it builds tables with a KOD index, appends records through add,
// and checks an index against its table with expect_seeks_agree. SetUp routes every index notice
// into notices, and TearDown removes that callback before the scratch directory goes. Tests clear
// notices themselves around the steps they count, since make and the spoiling steps may raise
// notices of their own.
class BindingTest : public ScratchDir {
 public:
  using ScratchDir::at;

 protected:
  void SetUp() override {
    ScratchDir::SetUp();
    // The lambda captures this, so the callback must be cleared in TearDown before the fixture
    // object is destroyed.
    set_index_notice([this](const std::string& m) { notices.push_back(m); });
  }
  void TearDown() override {
    set_index_notice({});
    ScratchDir::TearDown();
  }

 public:
  // Creates name.dbf with a 6-wide KOD and a 10-wide NEV character field, indexes it on KOD into
  // name.ntx, then appends records K1..Kn. The later tests that open without a rebuild show these
  // adds are known to the index. An ASSERT that fails here returns only from make, not from the
  // calling test.
  void make(const std::string& name, int rows) {
    std::string err;
    ASSERT_EQ(Table::create(at(name), {{"KOD", 'C', 6, 0, 0}, {"NEV", 'C', 10, 0, 0}}, &err), Status::kOk);
    auto t = open_table(at(name));
    ASSERT_EQ(t->create_index(at(name), "KOD", "", false, {}, &err), Status::kOk) << err;
    for (int i = 1; i <= rows; ++i) add(*t, "K" + std::to_string(i));
  }
  // Appends a blank, sets field 0 and flushes. The killed-writer test shows that an append left
  // without this flush stays a deleted blank, so the flush is what makes the record live.
  static void add(Table& t, const std::string& kod) {
    ASSERT_EQ(t.append_blank(), Status::kOk) << t.last_error();
    ASSERT_EQ(t.put(0, Value::text(kod)), Status::kOk);
    ASSERT_EQ(t.flush(), Status::kOk) << t.last_error();
  }
  // Every key the table holds is found by a seek, at its own record.
  static void expect_seeks_agree(Table& t) {
    // Keys and record numbers are gathered first with order 0, and the caller's order is restored
    // only for the seeks, so the list being checked does not come from the seeks that check it.
    // The keys used by these tests are distinct, so each seek has one right record.
    std::vector<std::pair<std::string, std::uint32_t>> rows;
    int order = t.order();
    ASSERT_EQ(t.set_order(0), Status::kOk);
    ASSERT_EQ(t.go_top(), Status::kOk) << t.last_error();
    while (!t.eof()) {
      Value v;
      ASSERT_EQ(t.get(0, v), Status::kOk) << t.last_error();
      rows.emplace_back(v.str, t.recno());
      ASSERT_EQ(t.skip(), Status::kOk) << t.last_error();
    }
    ASSERT_EQ(t.set_order(order), Status::kOk);
    for (const auto& [kod, recno] : rows) {
      ASSERT_EQ(t.seek(Value::text(kod)), Status::kOk) << t.last_error();
      EXPECT_TRUE(t.found()) << kod;
      EXPECT_EQ(t.recno(), recno) << kod;
    }
  }
  // Messages from the index layer since the last clear, in the order they came.
  std::vector<std::string> notices;
};

TEST_F(BindingTest, AnIndexThatDoesNotBelongToTheTableStateIsRebuiltWithANotice) {
  // reason is a word the notice must contain, so each case checks which mismatch was found, not
  // only that some mismatch was found.
  struct Case {
    const char* what;
    const char* reason;  // a word of the notice
    std::function<void(BindingTest&)> spoil;
  };
  const std::vector<Case> cases = {
      {"packed without the index", "packed",
       [](BindingTest& b) {
         // Record 2 is deleted and the table packed through a handle that never opened the index,
         // so t.ntx still describes five records of the old generation.
         auto t = open_table(b.at("t"));
         ASSERT_EQ(t->go_to(2), Status::kOk);
         ASSERT_EQ(t->delete_record(), Status::kOk);
         ASSERT_EQ(t->pack(), Status::kOk);
       }},
      {"an index of another table with the same key", "another table",
       [](BindingTest& b) {
         // masik gets its own three-record table with an index on the same key, and that index
         // file replaces t.ntx; only its binding to another table gives it away.
         b.make("masik", 3);
         std::filesystem::copy_file(b.at("masik.ntx"), b.at("t.ntx"),
                                    std::filesystem::copy_options::overwrite_existing);
       }},
      {"an older copy of the right index", "knows",
       [](BindingTest& b) {
         // regi.ntx keeps the index as it was for five records. Two adds through the opened index
         // bring t.ntx to seven, and then the old copy is put back, so the index knows fewer
         // records than the table has.
         std::filesystem::copy_file(b.at("t.ntx"), b.at("regi.ntx"));
         {
           auto t = open_table(b.at("t"));
           std::string err;
           ASSERT_EQ(t->open_index(b.at("t"), &err), Status::kOk) << err;
           add(*t, "UJ1");
           add(*t, "UJ2");
         }
         std::filesystem::copy_file(b.at("regi.ntx"), b.at("t.ntx"),
                                    std::filesystem::copy_options::overwrite_existing);
       }},
      {"records added without the index", "knows",
       [](BindingTest& b) {
         // This handle never opens the index, so the new record raises the count without adding a
         // key.
         auto t = open_table(b.at("t"));
         add(*t, "NELKUL");
       }},
      {"a table replaced by a new one of the same name", "another table",
       [](BindingTest& b) {
         std::string err;
         // The old index is saved, the table is recreated under the same name and the saved index
         // is put back. Five records N1..N5 then give the same count of five that the old index
         // knew, so only the binding to the recreated table can catch it.
         std::filesystem::copy_file(b.at("t.ntx"), b.at("ment.ntx"));
         ASSERT_EQ(Table::create(b.at("t"), {{"KOD", 'C', 6, 0, 0}, {"NEV", 'C', 10, 0, 0}}, &err), Status::kOk);
         std::filesystem::copy_file(b.at("ment.ntx"), b.at("t.ntx"),
                                    std::filesystem::copy_options::overwrite_existing);
         auto t = open_table(b.at("t"));
         for (int i = 1; i <= 5; ++i) add(*t, "N" + std::to_string(i));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from an empty directory, so no file left by an earlier case can affect it.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directory(dir);
    notices.clear();
    make("t", 5);
    c.spoil(*this);
    // Notices raised by make and the spoiling step are dropped; only those from the opens below
    // are counted.
    notices.clear();
    // The exclusive open runs first and must rebuild. The shared open that follows then checks
    // that the rebuilt file carries a binding a later open accepts.
    for (bool shared : {false, true}) {
      auto t = open_table(at("t"), shared);
      std::string err;
      ASSERT_EQ(t->open_index(at("t"), &err), Status::kOk) << err;
      if (!shared) {
        EXPECT_TRUE(t->index_was_rebuilt(0));
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_NE(notices[0].find("t.ntx"), std::string::npos) << notices[0];
        EXPECT_NE(notices[0].find(c.reason), std::string::npos) << notices[0];
      } else {
        // Rebuilt once: the second open trusts it.
        EXPECT_FALSE(t->index_was_rebuilt(0));
        EXPECT_EQ(notices.size(), 1u);
      }
      expect_seeks_agree(*t);
    }
  }
}

TEST_F(BindingTest, AReadOnlyOpenRefusesAnIndexItCannotRebuild) {
  make("t", 4);
  {
    auto t = open_table(at("t"));
    add(*t, "NELKUL");
  }
  // The third argument asks for a read-only open. An index that fell behind cannot be rebuilt
  // there, so open_index fails with kCorrupt. Its error names the file and the word rebuild, and
  // no notice is raised.
  auto t = open_table(at("t"), true, true);
  std::string err;
  EXPECT_EQ(t->open_index(at("t"), &err), Status::kCorrupt);
  EXPECT_NE(err.find("t.ntx"), std::string::npos) << err;
  EXPECT_NE(err.find("rebuild"), std::string::npos) << err;
}

TEST_F(BindingTest, AnIndexThatFellBehindWhileOpenRefusesTheAppendAndIsRebuiltNextTime) {
  make("t", 3);
  // This shared handle with its index stays open while the child writes.
  auto with = open_table(at("t"), true);
  std::string err;
  ASSERT_EQ(with->open_index(at("t"), &err), Status::kOk) << err;
  // Another workstation adds a record without the index.
  pid_t pid = fork();
  if (pid == 0) {
    Status s;
    std::string e;
    // The child never opens the index, so K9 is written without a key. _exit keeps the child from
    // running the test framework's teardown.
    auto t = Table::open(at("t"), OpenOptions{true, false}, &s, &e);
    bool ok = t && t->append_blank() == Status::kOk && t->put(0, Value::text("K9")) == Status::kOk &&
              t->flush() == Status::kOk;
    _exit(ok ? 0 : 1);
  }
  int st = 0;
  waitpid(pid, &st, 0);
  ASSERT_EQ(WEXITSTATUS(st), 0);
  // Not found through the index, so a caller would add it again: refused.
  ASSERT_EQ(with->seek(Value::text("K9")), Status::kOk);
  EXPECT_FALSE(with->found());
  // The append is refused with kCorrupt before anything is added, so reccount stays at four: the
  // three from make plus K9.
  EXPECT_EQ(with->append_blank(), Status::kCorrupt);
  EXPECT_NE(with->last_error().find("behind"), std::string::npos) << with->last_error();
  EXPECT_EQ(with->reccount(), 4u);
  // Closing this handle lets the next open find the index behind the table and rebuild it, after
  // which K9 is found.
  with.reset();
  auto again = open_table(at("t"), true);
  ASSERT_EQ(again->open_index(at("t"), &err), Status::kOk) << err;
  EXPECT_TRUE(again->index_was_rebuilt(0));
  ASSERT_EQ(again->seek(Value::text("K9")), Status::kOk);
  EXPECT_TRUE(again->found());
  expect_seeks_agree(*again);
}

TEST_F(BindingTest, AProcessKeepingTheOldIndexFollowsARebuildByAnother) {
  make("t", 20);
  auto keeper = open_table(at("t"), true);
  std::string err;
  ASSERT_EQ(keeper->open_index(at("t"), &err), Status::kOk) << err;
  // The seek makes the keeper read the old index file before the child replaces it.
  ASSERT_EQ(keeper->seek(Value::text("K5")), Status::kOk);
  // Another workstation rebuilds the index and appends through the new one.
  pid_t pid = fork();
  if (pid == 0) {
    Status s;
    std::string e;
    auto t = Table::open(at("t"), OpenOptions{true, false}, &s, &e);
    // reindex replaces t.ntx while the parent still holds the old file open, and the child's
    // append then goes through the new file.
    bool ok = t && t->open_index(at("t"), &e) == Status::kOk && t->reindex() == Status::kOk &&
              t->append_blank() == Status::kOk && t->put(0, Value::text("UJ")) == Status::kOk &&
              t->flush() == Status::kOk;
    _exit(ok ? 0 : 1);
  }
  int st = 0;
  waitpid(pid, &st, 0);
  ASSERT_EQ(WEXITSTATUS(st), 0);
  // The keeper sees the other's record and writes into the new file.
  ASSERT_EQ(keeper->seek(Value::text("UJ")), Status::kOk) << keeper->last_error();
  EXPECT_TRUE(keeper->found());
  // add's asserts only return from add, so this wrapper stops the test if one of them failed.
  ASSERT_NO_FATAL_FAILURE(add(*keeper, "UJ2"));
  keeper.reset();
  notices.clear();
  auto fresh = open_table(at("t"), true);
  ASSERT_EQ(fresh->open_index(at("t"), &err), Status::kOk) << err;
  // The file written by both processes must be accepted as it is: no rebuild and no notice.
  EXPECT_FALSE(fresh->index_was_rebuilt(0));
  EXPECT_TRUE(notices.empty());
  expect_seeks_agree(*fresh);
}

TEST_F(BindingTest, LeftoversOfKilledBuildsAndPacksAreRemovedWhenNoneCanBeRunning) {
  make("t", 3);
  // Only t.ntx.tmp followed by digits counts as a leftover build of this index. t.ntx.tmpx and the
  // tmp file of another index must survive the reindex.
  spit(at("t.ntx.tmp12345"), "half");
  spit(at("t.ntx.tmpx"), "not ours");
  spit(at("masik.ntx.tmp777"), "another index's");
  auto t = open_table(at("t"));
  std::string err;
  ASSERT_EQ(t->open_index(at("t"), &err), Status::kOk) << err;
  ASSERT_EQ(t->reindex(), Status::kOk) << t->last_error();
  EXPECT_FALSE(std::filesystem::exists(at("t.ntx.tmp12345")));
  EXPECT_TRUE(std::filesystem::exists(at("t.ntx.tmpx")));
  EXPECT_TRUE(std::filesystem::exists(at("masik.ntx.tmp777")));
  // A killed pack's new file goes when the table is next had exclusively.
  t.reset();
  spit(at("t.pk$"), "half a pack");
  auto shared = open_table(at("t"), true);
  EXPECT_TRUE(std::filesystem::exists(at("t.pk$")));
  shared.reset();
  auto own = open_table(at("t"));
  EXPECT_FALSE(std::filesystem::exists(at("t.pk$")));
}

TEST_F(BindingTest, AWriterKilledBetweenAppendAndFillLeavesADeletedBlankNotALiveOne) {
  make("t", 2);
  pid_t pid = fork();
  if (pid == 0) {
    Status s;
    std::string e;
    auto t = Table::open(at("t"), OpenOptions{true, false}, &s, &e);
    // The child appends through the index and puts a value, but exits before any flush.
    if (!t || t->open_index(at("t"), &e) != Status::kOk || t->append_blank() != Status::kOk) _exit(1);
    ASSERT_EQ(t->put(0, Value::text("FELIG")), Status::kOk) << t->last_error();
    _exit(0);  // killed before the record was written
  }
  int st = 0;
  waitpid(pid, &st, 0);
  ASSERT_EQ(WEXITSTATUS(st), 0);
  auto t = open_table(at("t"), true);
  std::string err;
  ASSERT_EQ(t->open_index(at("t"), &err), Status::kOk) << err;
  // The blank the child appended is on disk, so the count is 3, but it is marked deleted. With
  // deleted records hidden, the walk sees only records 1 and 2.
  ASSERT_EQ(t->reccount(), 3u);
  ASSERT_EQ(t->go_to(3), Status::kOk);
  EXPECT_TRUE(t->deleted());
  t->set_hide_deleted(true);
  std::vector<std::uint32_t> seen;
  ASSERT_EQ(t->go_top(), Status::kOk) << t->last_error();
  while (!t->eof()) {
    seen.push_back(t->recno());
    ASSERT_EQ(t->skip(), Status::kOk) << t->last_error();
  }
  EXPECT_EQ(seen, (std::vector<std::uint32_t>{1, 2}));
  // A record appended and filled in one go is live.
  ASSERT_NO_FATAL_FAILURE(add(*t, "K3"));
  ASSERT_EQ(t->seek(Value::text("K3")), Status::kOk);
  EXPECT_TRUE(t->found());
  EXPECT_FALSE(t->deleted());
}

TEST_F(BindingTest, AChangeThatCannotBeWrittenIsDroppedNotShownAsIfStored) {
  make("t", 2);
  auto t = open_table(at("t"));
  std::string err;
  ASSERT_EQ(t->open_index(at("t"), &err), Status::kOk) << err;
  ASSERT_EQ(t->go_to(2), Status::kOk);
  ASSERT_EQ(t->put(0, Value::text("UJ")), Status::kOk);
  Status s;
  {
    // Inside this scope the flush is expected to fail with kIo; ok() reports whether the failing
    // writes could be set up.
    test_common::WritesFail full;
    ASSERT_TRUE(full.ok());
    s = t->flush();
  }
  EXPECT_EQ(s, Status::kIo);
  Value v;
  ASSERT_EQ(t->get(0, v), Status::kOk);
  // After the failed flush the pending change is dropped and the record shows K2 again. A second
  // flush has nothing left to write, and reopening shows that the file holds K2.
  EXPECT_EQ(v.str.substr(0, 2), "K2") << "the record shows what the file holds";
  ASSERT_EQ(t->flush(), Status::kOk);  // nothing is pending any more
  t.reset();
  t = open_table(at("t"));
  ASSERT_EQ(t->go_to(2), Status::kOk);
  ASSERT_EQ(t->get(0, v), Status::kOk);
  EXPECT_EQ(v.str.substr(0, 2), "K2");
}

TEST_F(BindingTest, AConditionalIndexCarriesTheConditionSignatureAndOneWrittenSoOpens) {
  make("t", 6);
  auto t = open_table(at("t"));
  std::string err;
  // felt.ntx gets a for-condition and the unique flag, and the condition shows in its first byte
  // being 7.
  ASSERT_EQ(t->create_index(at("felt"), "KOD", "KOD > 'K3'", true, {}, &err), Status::kOk) << err;
  t.reset();
  std::string bytes = slurp(at("felt.ntx"));
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes[0], 7);
  // As another engine writes it: signature 7, no binding of ours.
  std::string plain = slurp(at("t.ntx"));
  // masik.ntx is t.ntx with byte 0 set to 7 and bytes 988 to 1012 zeroed. The open is read-only,
  // so it cannot rebuild anything, and both opens succeeding shows each file is accepted as it is.
  plain[0] = 7;
  std::fill(plain.begin() + 988, plain.begin() + 1012, '\0');
  spit(at("masik.ntx"), plain);
  auto r = open_table(at("t"), true, true);
  ASSERT_EQ(r->open_index(at("felt"), &err), Status::kOk) << err;
  ASSERT_EQ(r->open_index(at("masik"), &err), Status::kOk) << err;
  ASSERT_EQ(r->seek(Value::text("K5")), Status::kOk);
  EXPECT_TRUE(r->found());
}

}  // namespace
