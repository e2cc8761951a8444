// Record and file locks of a shared table. In exclusive use every lock is
// granted at once: nobody else can have the file.
#include "dbf/table.h"

namespace dbf {

// ---- Locks -------------------------------------------------------------------------------

bool Table::record_locked(std::uint32_t n) const {
  // The answer is true in exclusive use, while this table holds the file lock, or when n is among
  // the record locks taken through lock_record.
  return !opt_.shared || file_locked_ || locks_.count(n) > 0;
}

bool Table::can_change(std::uint32_t n) const { return record_locked(n); }

// A record lock is one byte at kRecordLockBase + n. A record that is already covered, or any
// record in exclusive use, is granted without touching the file.
Status Table::lock_record(std::uint32_t n, int wait_ms) {
  if (!opt_.shared || file_locked_ || locks_.count(n)) return Status::kOk;
  if (opt_.read_only) return fail(Status::kReadOnly, path() + ": opened read-only");
  // kHeld means another process holds the byte and becomes kLocked. Any other failure of the lock
  // call becomes kIo.
  LockResult r = file_.lock_within(kRecordLockBase + n, 1, true, wait_ms);
  if (r == LockResult::kHeld) return fail(Status::kLocked, path() + ": record " + std::to_string(n) + " is locked by another user");
  if (r != LockResult::kOk) return fail(Status::kIo, path() + ": cannot lock record " + std::to_string(n));
  locks_.insert(n);
  // What we hold now is what the disk has.
  if (n == recno_ && !eof_ && !dirty_) {
    if (Status s = load(n, false); s != Status::kOk) {
      file_.unlock(kRecordLockBase + n, 1);
      locks_.erase(n);
      return s;
    }
  }
  return Status::kOk;
}

Status Table::lock_file(int wait_ms) {
  if (!opt_.shared || file_locked_) return Status::kOk;
  if (opt_.read_only) return fail(Status::kReadOnly, path() + ": opened read-only");
  // The file lock spans the whole range from kRecordLockBase, so it overlaps every record byte and
  // cannot be had while another process holds a record.
  LockResult r = file_.lock_within(kRecordLockBase, kFileLockLength, true, wait_ms);
  if (r == LockResult::kHeld) return fail(Status::kLocked, path() + ": locked by another user");
  if (r != LockResult::kOk) return fail(Status::kIo, path() + ": cannot lock the file");
  file_locked_ = true;
  if (!eof_ && !dirty_) {
    if (Status s = load(recno_, false); s != Status::kOk) {
      // release_file_lock keeps any record locks taken before, so a failed reload leaves them
      // held.
      release_file_lock();
      return s;
    }
  }
  return Status::kOk;
}

void Table::unlock_record(std::uint32_t n) {
  if (!locks_.count(n)) return;
  // The current record is written out while its lock is still held.
  if (n == recno_ && flush() != Status::kOk) notify_failure(error_);
  // Under the file lock the byte belongs to the file range and stays locked; only the entry in
  // locks_ goes.
  if (!file_locked_) file_.unlock(kRecordLockBase + n, 1);
  locks_.erase(n);
}

void Table::unlock_all() {
  if (!file_.is_open()) return;
  if (dirty_ && flush() != Status::kOk) notify_failure(error_);
  if (file_locked_) {
    // One unlock of the whole range also frees every record byte inside it.
    file_.unlock(kRecordLockBase, kFileLockLength);
    file_locked_ = false;
  } else {
    for (std::uint32_t n : locks_) file_.unlock(kRecordLockBase + n, 1);
  }
  locks_.clear();
}

}  // namespace dbf
