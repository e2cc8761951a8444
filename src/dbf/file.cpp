#include "dbf/file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dbf {

namespace {

std::string errno_text(const std::string& path, const char* what) {
  return path + ": " + what + ": " + std::strerror(errno);
}

}  // namespace

File::~File() { close(); }

File::File(File&& o) noexcept : fd_(o.fd_), path_(std::move(o.path_)) { o.fd_ = -1; }

File& File::operator=(File&& o) noexcept {
  if (this != &o) {
    close();
    fd_ = o.fd_;
    path_ = std::move(o.path_);
    o.fd_ = -1;
  }
  return *this;
}

bool File::open(const std::string& path, bool writable, std::string* error) {
  close();
  path_ = path;
  fd_ = ::open(path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
  if (fd_ < 0) {
    *error = errno_text(path, "cannot open");
    return false;
  }
  struct stat st;
  if (fstat(fd_, &st) == 0 && !S_ISREG(st.st_mode)) {
    *error = path + ": not a regular file";
    close();
    return false;
  }
  return true;
}

bool File::create(const std::string& path, std::string* error) {
  close();
  path_ = path;
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    *error = errno_text(path, "cannot create");
    return false;
  }
  return true;
}

void File::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool File::finish(std::string* error) {
  int fd = fd_;
  fd_ = -1;
  if (fd >= 0 && ::close(fd) != 0) {
    *error = errno_text(path_, "cannot close");
    return false;
  }
  return true;
}

long File::read_at(std::uint64_t off, void* buf, std::size_t n) {
  std::size_t done = 0;
  auto* p = static_cast<char*>(buf);
  while (done < n) {
    ssize_t r = ::pread(fd_, p + done, n - done, static_cast<off_t>(off + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (r == 0) break;
    done += static_cast<std::size_t>(r);
  }
  return static_cast<long>(done);
}

bool File::write_at(std::uint64_t off, const void* buf, std::size_t n, std::string* error) {
  std::size_t done = 0;
  const auto* p = static_cast<const char*>(buf);
  while (done < n) {
    ssize_t r = ::pwrite(fd_, p + done, n - done, static_cast<off_t>(off + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      *error = errno_text(path_, "write failed");
      return false;
    }
    done += static_cast<std::size_t>(r);
  }
  return true;
}

bool File::size(std::uint64_t* out, std::string* error) {
  struct stat st;
  if (fstat(fd_, &st) != 0) {
    *error = errno_text(path_, "cannot stat");
    return false;
  }
  *out = static_cast<std::uint64_t>(st.st_size);
  return true;
}

bool File::truncate(std::uint64_t n, std::string* error) {
  if (ftruncate(fd_, static_cast<off_t>(n)) != 0) {
    *error = errno_text(path_, "cannot truncate");
    return false;
  }
  return true;
}

bool File::sync(std::string* error) {
  if (fdatasync(fd_) != 0) {
    *error = errno_text(path_, "cannot flush");
    return false;
  }
  return true;
}

namespace {

LockResult ofd_lock(int fd, std::uint64_t off, std::uint64_t len, short type, int cmd) {
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(off);
  fl.l_len = static_cast<off_t>(len);
  while (fcntl(fd, cmd, &fl) != 0) {
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EACCES) return LockResult::kHeld;
    return LockResult::kError;
  }
  return LockResult::kOk;
}

}  // namespace

LockResult File::lock(std::uint64_t off, std::uint64_t len, bool exclusive) {
  return ofd_lock(fd_, off, len, exclusive ? F_WRLCK : F_RDLCK, F_OFD_SETLK);
}

LockResult File::lock_within(std::uint64_t off, std::uint64_t len, bool exclusive, int ms) {
  // Short sleeps first: the usual holder is another append, done in
  // microseconds.
  long waited_us = 0, step_us = 50;
  while (true) {
    LockResult r = lock(off, len, exclusive);
    if (r != LockResult::kHeld || waited_us >= ms * 1000L) return r;
    usleep(static_cast<useconds_t>(step_us));
    waited_us += step_us;
    if (step_us < 5000) step_us *= 2;
  }
}

void File::unlock(std::uint64_t off, std::uint64_t len) { ofd_lock(fd_, off, len, F_UNLCK, F_OFD_SETLK); }

}  // namespace dbf
