#include "store/access.h"

#include <chrono>
#include <functional>

#include "dbf/file.h"
#include "dbf/names.h"
#include "store/messages.h"
#include "store/session.h"
#include "xbase/codepage.h"

namespace store {
namespace {

dbf::Status g_open_status = dbf::Status::kOk;
std::string g_open_error;

// A wait for another process is made of blocking lock requests, which the
// kernel ends the moment the holder lets go; one lasts at most this long,
// so that the keyboard is looked at between them.
constexpr int kSliceMs = 250;

using Clock = std::chrono::steady_clock;

// Milliseconds to `until`, at most kSliceMs; 0 when it has passed.
int next_slice(Clock::time_point until) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
  return left <= 0 ? 0 : left < kSliceMs ? static_cast<int>(left) : kSliceMs;
}

// One wait of up to `ms` between two tries: `wait(slice)` waits for the
// holder at most `slice` and returns true when the thing waited for came
// (the lock, or its release). A key pressed ends the wait, as it always did.
void one_wait(int ms, const std::function<bool(int slice)>& wait) {
  const Clock::time_point until = Clock::now() + std::chrono::milliseconds(ms);
  for (int slice = next_slice(until); slice > 0; slice = next_slice(until)) {
    if (key_pressed()) return;
    if (wait(slice)) return;
  }
}

// One try, then half-second waits while `seconds` last (0: no limit), a try
// after each. `attempt(ms)` tries once (ms 0) or waits up to ms for the
// holder and then tries.
bool retry_half_seconds(double seconds, const std::function<dbf::Status(int ms)>& attempt) {
  dbf::Status s = attempt(0);
  double left = seconds;
  while (s == dbf::Status::kLocked && (seconds == 0 || left > 0)) {
    one_wait(500, [&](int slice) {
      s = attempt(slice);
      return s != dbf::Status::kLocked;
    });
    left -= 0.5;
    if (s == dbf::Status::kLocked) s = attempt(0);
  }
  return s == dbf::Status::kOk;
}

// Waits up to `ms` until the lock byte `off` of the table file `path` is
// free of other processes' locks (a read lock waits for writers, a write
// lock for everybody), through a descriptor of its own that lets go at
// once: true when it is free. For the refusals whose lock the table layer
// takes with a single try (an open, the new record of an append), so that
// the next try follows the holder's release. When the file cannot be
// opened a second time, the time is waited out.
bool wait_until_free(const std::string& path, std::uint64_t off, bool exclusive, int ms) {
  dbf::File probe;
  std::string error;
  if (path.empty() || !probe.open(path, exclusive, &error)) {
    wait_or_key(ms);
    return false;
  }
  if (probe.lock_within(off, 1, exclusive, ms) != dbf::LockResult::kOk) return false;
  probe.unlock(off, 1);
  return true;
}

}  // namespace

dbf::Table* current_table() { return areas().table(); }

bool NETUSE(const std::string& path, std::string_view alias, bool shared, int tries) {
  dbf::OpenOptions opt;
  opt.shared = shared;
  for (int n = 1;; ++n) {
    g_open_error.clear();
    g_open_status = areas().use(path, alias, opt, &g_open_error);
    if (g_open_status == dbf::Status::kOk) return true;
    if (g_open_status != dbf::Status::kLocked) return false;  // damage does not go away by waiting
    if (tries != 0 && n >= tries) return false;
    // Up to a second until the next try, which follows the holder's close:
    // a shared open takes the open byte for reading, an exclusive one for
    // writing.
    const std::string real = dbf::find_existing(dbf::with_extension(path, ".dbf"));
    one_wait(1000, [&](int slice) { return wait_until_free(real, dbf::kOpenLockByte, !shared, slice); });
  }
}

dbf::Status last_open_status() { return g_open_status; }
const std::string& last_open_error() { return g_open_error; }

std::string open_failure_message(const std::string& path) {
  const std::string name = dbf::stem(path) + ".dbf";
  if (g_open_status == dbf::Status::kLocked) return std::string(kMatatja) + name;
  if (g_open_status == dbf::Status::kNotFound || g_open_status == dbf::Status::kIo)
    return std::string("Nem nyitható meg: "_852) + name;
  return std::string("Sérült állomány: "_852) + name;
}

bool RECLOCK(double seconds) {
  dbf::Table* t = current_table();
  if (!t) return false;
  if (t->eof()) return false;
  const std::uint32_t n = t->recno();
  return retry_half_seconds(seconds, [&](int ms) { return t->lock_record(n, ms); });
}

bool FILLOCK(double seconds) {
  dbf::Table* t = current_table();
  if (!t) return false;
  return retry_half_seconds(seconds, [&](int ms) { return t->lock_file(ms); });
}

bool ADDREC(double seconds) {
  dbf::Table* t = current_table();
  if (!t) return false;
  // The append waits for another appender by itself; refused, it is held
  // up by a file lock, which covers the lock byte of the record it would
  // add.
  return retry_half_seconds(seconds, [&](int ms) {
    if (ms > 0 && !wait_until_free(t->path(), dbf::kRecordLockBase + t->reccount() + 1, false, ms))
      return dbf::Status::kLocked;
    return t->append_blank();
  });
}

namespace {

// Writes the pending change; a failure is shown with the table's error.
bool committed(dbf::Table& t) {
  if (t.commit() == dbf::Status::kOk) return true;
  message(t.last_error());
  return false;
}

}  // namespace

bool write_locked(const std::function<void(dbf::Table&)>& change) {
  dbf::Table* t = current_table();
  if (!t || !RECLOCK(5)) {
    message(kMatatSz);
    return false;
  }
  const std::uint32_t n = t->recno();
  change(*t);
  const bool written = committed(*t);
  t->unlock_record(n);
  return written;
}

bool append_locked(const std::function<void(dbf::Table&)>& fill) {
  dbf::Table* t = current_table();
  if (!t || !ADDREC(5)) {
    message(kMatatSz);
    return false;
  }
  const std::uint32_t n = t->recno();
  fill(*t);
  // A record whose write fails stays as the append left it: deleted.
  const bool written = committed(*t);
  t->unlock_record(n);
  return written;
}

}  // namespace store
