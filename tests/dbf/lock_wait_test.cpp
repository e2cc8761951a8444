// Waiting for a lock another open file holds: the waiter has the lock as
// soon as the holder lets go, a holder that never does gives "held" after
// the patience, each thread's wait ends by its own patience, and the signal
// that ends a wait does not disturb what the thread does afterwards.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "dbf/file.h"
#include "dbf/table.h"
#include "dbf_fixture.h"

using namespace dbf;
using namespace dbf_test;

namespace {

class LockWaitTest : public ScratchDir {
 protected:
  void SetUp() override {
    ScratchDir::SetUp();
    std::string err;
    ASSERT_EQ(Table::create(at("kozos"), {{"ADAT", 'C', 10, 0, 0}}, &err), Status::kOk) << err;
    auto t = open_table(at("kozos"));
    for (int i = 0; i < 3; ++i) ASSERT_EQ(t->append_blank(), Status::kOk);
  }
  File open_file() {
    File f;
    std::string err;
    EXPECT_TRUE(f.open(at("kozos.dbf"), true, &err)) << err;
    return f;
  }
};

// The holder lets go from another thread once the waiter is on its way; the
// waiter must come back with the lock, and only after the release.
TEST_F(LockWaitTest, WaiterGetsTheLockWhenTheHolderLetsGo) {
  struct Case {
    const char* name;
    bool holder_exclusive, waiter_exclusive;
  };
  for (const Case& c : {Case{"write after write", true, true}, Case{"read after write", true, false},
                        Case{"write after read", false, true}}) {
    SCOPED_TRACE(c.name);
    File holder = open_file(), waiter = open_file();
    ASSERT_EQ(holder.lock(kAppendLockByte, 1, c.holder_exclusive), LockResult::kOk);
    ASSERT_EQ(waiter.lock(kAppendLockByte, 1, c.waiter_exclusive), LockResult::kHeld);
    std::atomic<bool> waiting{false}, released{false};
    std::thread t([&] {
      while (!waiting) std::this_thread::yield();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      released = true;
      holder.unlock(kAppendLockByte, 1);
    });
    waiting = true;
    // Far more patience than the test may take: the release must end it.
    const LockResult r = waiter.lock_within(kAppendLockByte, 1, c.waiter_exclusive, 60000);
    const bool after_release = released;
    t.join();
    EXPECT_EQ(r, LockResult::kOk);
    EXPECT_TRUE(after_release);
    // The waiter holds it now: the former holder is kept out.
    EXPECT_EQ(holder.lock(kAppendLockByte, 1, true), LockResult::kHeld);
  }
}

TEST_F(LockWaitTest, StuckHolderGivesHeldAfterThePatience) {
  File holder = open_file(), waiter = open_file();
  ASSERT_EQ(holder.lock(kRecordLockBase + 2, 1, true), LockResult::kOk);
  EXPECT_EQ(waiter.lock_within(kRecordLockBase + 2, 1, true, 200), LockResult::kHeld);
  EXPECT_EQ(waiter.lock_within(kRecordLockBase + 2, 1, false, 0), LockResult::kHeld) << "0: one try";
  // Other bytes are not held up.
  EXPECT_EQ(waiter.lock_within(kRecordLockBase + 3, 1, true, 200), LockResult::kOk);

  // Through the table: a record and the file lock.
  Status s;
  std::string err;
  auto t = Table::open(at("kozos"), {true, false}, &s, &err);
  ASSERT_TRUE(t) << err;
  EXPECT_EQ(t->lock_record(2, 200), Status::kLocked);
  EXPECT_EQ(t->lock_file(200), Status::kLocked);
  EXPECT_EQ(t->lock_record(1, 200), Status::kOk);
}

// Two threads wait at once with different patience: the short one gives up
// on its own while the long one keeps waiting and gets its lock at the
// release. A wait ended for one thread must not end the other's.
TEST_F(LockWaitTest, EachThreadWaitsByItsOwnPatience) {
  File holder = open_file(), a = open_file(), b = open_file();
  ASSERT_EQ(holder.lock(kRecordLockBase + 1, 2, true), LockResult::kOk);
  std::atomic<bool> short_done{false};
  LockResult short_result = LockResult::kOk, long_result = LockResult::kHeld;
  bool long_saw_short_done = false;
  std::thread shorter([&] {
    short_result = a.lock_within(kRecordLockBase + 1, 1, true, 150);
    short_done = true;
  });
  std::thread longer([&] {
    long_result = b.lock_within(kRecordLockBase + 2, 1, true, 60000);
    long_saw_short_done = short_done;
  });
  shorter.join();
  // The short wait is over; the long one is still waiting for the holder.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  holder.unlock(kRecordLockBase + 1, 2);
  longer.join();
  EXPECT_EQ(short_result, LockResult::kHeld);
  EXPECT_EQ(long_result, LockResult::kOk);
  EXPECT_TRUE(long_saw_short_done) << "the long wait ended with the short one's timer";
}

// A process forked after its thread has waited (as the tests and the
// tools fork workers) waits with a timer of its own.
TEST_F(LockWaitTest, ForkedChildWaitsToo) {
  File holder = open_file(), waiter = open_file();
  ASSERT_EQ(holder.lock(kAppendLockByte, 1, true), LockResult::kOk);
  ASSERT_EQ(waiter.lock_within(kAppendLockByte, 1, true, 20), LockResult::kHeld);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    File mine;
    std::string err;
    if (!mine.open(at("kozos.dbf"), true, &err)) _exit(3);
    const LockResult held = mine.lock_within(kAppendLockByte, 1, true, 100);
    const LockResult other = mine.lock_within(kRecordLockBase + 1, 1, true, 100);
    _exit(held == LockResult::kHeld && other == LockResult::kOk ? 0 : held == LockResult::kError ? 1 : 2);
  }
  int st = 0;
  ASSERT_EQ(waitpid(pid, &st, 0), pid);
  ASSERT_TRUE(WIFEXITED(st));
  EXPECT_EQ(WEXITSTATUS(st), 0) << "1: the wait failed, 2: wrong outcome";
}

// After a wait that ran out, a blocking read of the same thread is not cut
// short by a late timer signal.
TEST_F(LockWaitTest, EndedWaitLeavesNoSignalBehind) {
  File holder = open_file(), waiter = open_file();
  ASSERT_EQ(holder.lock(kAppendLockByte, 1, true), LockResult::kOk);
  for (int i = 0; i < 20; ++i) ASSERT_EQ(waiter.lock_within(kAppendLockByte, 1, true, 5), LockResult::kHeld);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_EQ(write(fds[1], "x", 1), 1);
  });
  char c = 0;
  const ssize_t n = read(fds[0], &c, 1);
  const int err = errno;
  writer.join();
  close(fds[0]);
  close(fds[1]);
  EXPECT_EQ(n, 1) << "read was interrupted: " << strerror(err);
}

}  // namespace
