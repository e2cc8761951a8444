// One open file with the operations the table engine needs: whole reads
// and writes at an offset, the size, and open-file-description locks.
//
// OFD locks belong to the open file, not to the process, so two opens of a
// table in one process exclude each other exactly as two workstations do,
// and closing one descriptor never drops the locks of another.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dbf {

enum class [[nodiscard]] LockResult { kOk, kHeld, kError };

class File {
 public:
  File() = default;
  ~File();
  File(File&& o) noexcept;
  File& operator=(File&& o) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // false with *error naming the path (and errno's text).
  bool open(const std::string& path, bool writable, std::string* error);
  bool create(const std::string& path, std::string* error);  // truncates
  void close();
  bool is_open() const { return fd_ >= 0; }
  // Closes and reports a failed close: a network file system may report a
  // late write error only there.
  bool finish(std::string* error);
  const std::string& path() const { return path_; }
  // The file was renamed to `path` (the descriptor stays valid).
  void renamed(const std::string& path) { path_ = path; }

  // Reads up to n bytes; returns how many were read (short at the end of
  // the file), -1 on an error.
  long read_at(std::uint64_t off, void* buf, std::size_t n);
  bool write_at(std::uint64_t off, const void* buf, std::size_t n, std::string* error);
  bool size(std::uint64_t* out, std::string* error);
  bool truncate(std::uint64_t n, std::string* error);
  bool sync(std::string* error);

  // Non-blocking locks on a byte range. kHeld when another open file holds
  // a conflicting lock.
  LockResult lock(std::uint64_t off, std::uint64_t len, bool exclusive);
  // Waits up to `ms` milliseconds for a conflicting lock to go, and has the
  // lock the moment its holder releases it: the kernel wakes the waiter, no
  // polling. A holder that is stuck gives kHeld after `ms`, never a hang;
  // `ms` <= 0 is one try, as lock(). The wait is ended by a timer signal to
  // the calling thread (a real-time signal with a handler that does nothing).
  LockResult lock_within(std::uint64_t off, std::uint64_t len, bool exclusive, int ms);
  void unlock(std::uint64_t off, std::uint64_t len);

 private:
  int fd_ = -1;
  std::string path_;
};

// Lock offsets shared by every process that opens a table. Record and file
// locks use the traditional offsets, so a record lock and a file lock of
// another process conflict by themselves.
inline constexpr std::uint64_t kRecordLockBase = 1000000000ULL;
inline constexpr std::uint64_t kFileLockLength = 1000000000ULL;
// A shared open holds a read lock on this byte, an exclusive open a write
// lock; the two exclude each other.
inline constexpr std::uint64_t kOpenLockByte = 999999990ULL;
// Held for the few writes of one append (record, end byte, header count).
inline constexpr std::uint64_t kAppendLockByte = 999999991ULL;

}  // namespace dbf
