// Opens and locks against another process: a table or record held elsewhere
// is waited for and then refused softly; a key press ends the waiting.
#include "store/access.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "dbf/file.h"

#include "common/other_station.h"
#include "store/messages.h"
#include "store_fixture.h"

namespace {

using namespace store_test;

// Another workstation holding the table (exclusive or shared), and when
// asked record 1.
struct Holder : test_common::OtherStation {
  Holder(const std::string& path, bool exclusive, bool lock_record)
      : OtherStation(path, Options{exclusive, lock_record}) {}
};

class Access : public Company {
 protected:
  void SetUp() override {
    Company::SetUp();
    make(company, "rendsz25", {{{"SZEMSZAM", T("1")}}, {{"SZEMSZAM", T("2")}}});
    path = company + "/rendsz25";
  }
  std::string path;
};

TEST_F(Access, OpenWaitsForATableHeldElsewhereThenGivesUp) {
  Holder other(path + ".dbf", /*exclusive=*/true, false);
  ASSERT_TRUE(other.ready());
  EXPECT_FALSE(store::NETUSE(path, "rendsz", true, 2));
  EXPECT_EQ(store::last_open_status(), dbf::Status::kLocked);
  EXPECT_EQ(store::open_failure_message(path), std::string(store::kMatatja) + "rendsz25.dbf");
  other.release();
  EXPECT_TRUE(store::NETUSE(path, "rendsz", false, 2));
}

TEST_F(Access, ExclusiveOpenIsRefusedWhileAnotherHasItShared) {
  Holder other(path + ".dbf", /*exclusive=*/false, false);
  ASSERT_TRUE(other.ready());
  EXPECT_FALSE(store::NETUSE(path, "rendsz", false, 1));
  EXPECT_TRUE(store::NETUSE(path, "rendsz", true, 1)) << "sharing is fine";
}

TEST_F(Access, RecordLockedElsewhereIsRefusedOtherRecordsAreNot) {
  Holder other(path + ".dbf", false, /*lock_record=*/true);
  ASSERT_TRUE(other.ready());
  ASSERT_TRUE(store::NETUSE(path, "rendsz", true, 1));
  dbf::Table* t = store::current_table();
  ASSERT_EQ(t->go_to(1), dbf::Status::kOk) << t->last_error();
  EXPECT_FALSE(store::RECLOCK(1));
  EXPECT_FALSE(store::FILLOCK(0.5));
  ASSERT_EQ(t->go_to(2), dbf::Status::kOk) << t->last_error();
  EXPECT_TRUE(store::RECLOCK(1));
  t->unlock_all();
  other.release();
  ASSERT_EQ(t->go_to(1), dbf::Status::kOk) << t->last_error();
  EXPECT_TRUE(store::RECLOCK(0)) << "no limit, and free now";
}

TEST_F(Access, KeyPressesCutTheWaitsShort) {
  Holder other(path + ".dbf", false, true);
  ASSERT_TRUE(other.ready());
  ASSERT_TRUE(store::NETUSE(path, "rendsz", true, 1));
  int polls = 0;
  store::set_key_poll([&] {
    ++polls;
    return true;  // a key is waiting at every look
  });
  ASSERT_EQ(store::current_table()->go_to(1), dbf::Status::kOk) << store::current_table()->last_error();
  EXPECT_FALSE(store::RECLOCK(5));
  // Ten half-second waits, each ended by the first look at the keyboard.
  EXPECT_EQ(polls, 10);
}

// A holder that lets go while the workstation waits: the open, the record
// lock, the file lock and the append succeed, after the release, within a
// patience far longer than the test takes.
TEST_F(Access, WaitsEndWithTheRelease) {
  const auto released_during = [](auto&& release, auto&& wait) {
    std::atomic<bool> started{false}, released{false};
    std::thread t([&] {
      while (!started) std::this_thread::yield();
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      released = true;
      release();
    });
    started = true;
    const bool ok = wait();
    const bool after = released;
    t.join();
    return ok && after;
  };
  {
    Holder other(path + ".dbf", /*exclusive=*/false, false);
    ASSERT_TRUE(other.ready());
    EXPECT_TRUE(released_during([&] { other.release(); }, [&] { return store::NETUSE(path, "rendsz", false, 60); }))
        << "exclusive open";
    store::areas().close_all();
  }
  {
    Holder other(path + ".dbf", false, /*lock_record=*/true);
    ASSERT_TRUE(other.ready());
    ASSERT_TRUE(store::NETUSE(path, "rendsz", true, 1));
    ASSERT_EQ(store::current_table()->go_to(1), dbf::Status::kOk) << store::current_table()->last_error();
    EXPECT_TRUE(released_during([&] { other.release(); }, [&] { return store::RECLOCK(60); })) << "record";
    store::areas().close_all();
  }
  // The file lock of another open file of this process stands for another
  // workstation's; the table's own locks are taken through its own file.
  dbf::File holder;
  std::string error;
  ASSERT_TRUE(holder.open(path + ".dbf", true, &error)) << error;
  ASSERT_TRUE(store::NETUSE(path, "rendsz", true, 1));
  for (const char* what : {"file lock", "append"}) {
    SCOPED_TRACE(what);
    ASSERT_EQ(holder.lock(dbf::kRecordLockBase, dbf::kFileLockLength, true), dbf::LockResult::kOk);
    dbf::Table* t = store::current_table();
    ASSERT_EQ(t->go_to(1), dbf::Status::kOk) << t->last_error();
    const bool append = std::string(what) == "append";
    EXPECT_TRUE(released_during([&] { holder.unlock(dbf::kRecordLockBase, dbf::kFileLockLength); },
                                [&] { return append ? store::ADDREC(60) : store::FILLOCK(60); }));
    t->unlock_all();
  }
  EXPECT_EQ(store::current_table()->reccount(), 3u);
}

TEST_F(Access, WritePatternDropsTheChangeWhenTheRecordIsHeld) {
  Holder other(path + ".dbf", false, /*lock_record=*/true);
  ASSERT_TRUE(other.ready());
  ASSERT_TRUE(store::NETUSE(path, "rendsz", true, 1));
  store::set_key_poll([] { return true; });
  dbf::Table* t = store::current_table();
  const int honap = t->field_index("HONAP");
  ASSERT_EQ(t->go_to(1), dbf::Status::kOk) << t->last_error();
  EXPECT_FALSE(store::write_locked(
      [&](dbf::Table& r) { EXPECT_EQ(r.put(honap, T("05")), dbf::Status::kOk) << r.last_error(); }));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], store::kMatatSz);
  ASSERT_EQ(t->go_to(2), dbf::Status::kOk) << t->last_error();
  EXPECT_TRUE(store::write_locked(
      [&](dbf::Table& r) { EXPECT_EQ(r.put(honap, T("06")), dbf::Status::kOk) << r.last_error(); }));
  EXPECT_FALSE(t->record_locked(2)) << "unlocked after the commit";
  EXPECT_TRUE(store::append_locked(
      [&](dbf::Table& r) { EXPECT_EQ(r.put(honap, T("07")), dbf::Status::kOk) << r.last_error(); }));
  other.release();
  store::areas().close_all();
  auto check = open(path + ".dbf");
  const char* expected[] = {"  ", "06", "07"};
  for (std::uint32_t n = 1; n <= 3; ++n) {
    ASSERT_EQ(check->go_to(n), dbf::Status::kOk) << check->last_error();
    EXPECT_EQ(text(*check, "HONAP"), expected[n - 1]) << n;
  }
}

TEST_F(Access, AppendIsLockedAndDamageIsNotALock) {
  ASSERT_TRUE(store::NETUSE(path, "rendsz", true, 1));
  ASSERT_TRUE(store::ADDREC(1));
  dbf::Table* t = store::current_table();
  EXPECT_EQ(t->recno(), 3u);
  EXPECT_TRUE(t->record_locked(3));
  store::areas().close_all();
  // A file that is not a table fails at once with its own message.
  { std::ofstream(company + "/kaput.dbf") << "not a table at all"; }
  EXPECT_FALSE(store::NETUSE(company + "/kaput", "kaput", true, 0));
  EXPECT_NE(store::last_open_status(), dbf::Status::kLocked);
  EXPECT_EQ(store::open_failure_message(company + "/kaput").find(store::kMatatja), std::string::npos);
}

}  // namespace
