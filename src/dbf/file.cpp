#include "dbf/file.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/syscall.h>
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

struct flock lock_range(std::uint64_t off, std::uint64_t len, short type) {
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(off);
  fl.l_len = static_cast<off_t>(len);
  return fl;
}

LockResult ofd_lock(int fd, std::uint64_t off, std::uint64_t len, short type, int cmd) {
  struct flock fl = lock_range(off, len, type);
  while (fcntl(fd, cmd, &fl) != 0) {
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EACCES) return LockResult::kHeld;
    return LockResult::kError;
  }
  return LockResult::kOk;
}

// A blocking lock request (F_OFD_SETLKW) is woken by the kernel the moment
// the holder lets go, where a loop of tries would sleep past it; a timer
// signal aimed at this thread ends the wait when the patience is spent.
// The signal's handler does nothing and is installed without SA_RESTART, so
// the request returns EINTR. The timer repeats after its first expiry: a
// signal that arrives just before the thread enters the wait is not lost,
// the next one interrupts it.
int wait_signal() { return SIGRTMIN + 5; }

extern "C" void on_wait_signal(int) {}

void install_wait_handler() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = on_wait_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no SA_RESTART: the wait must return
    sigaction(wait_signal(), &sa, nullptr);
  });
}

// One timer per thread, made on the first wait and deleted with the thread.
// A child made by fork() has no timers, only this object's copy: the thread
// id tells, and the child makes its own.
class WaitTimer {
 public:
  ~WaitTimer() {
    if (made_ && tid_ == current_tid()) timer_delete(id_);
  }
  bool arm(long first_ns, long repeat_ns) {
    const pid_t tid = current_tid();
    if (made_ && tid_ != tid) made_ = false;
    if (!made_) {
      struct sigevent ev;
      std::memset(&ev, 0, sizeof ev);
      ev.sigev_notify = SIGEV_THREAD_ID;
      ev.sigev_signo = wait_signal();
#ifdef sigev_notify_thread_id
      ev.sigev_notify_thread_id = tid;
#else
      ev._sigev_un._tid = tid;
#endif
      if (timer_create(CLOCK_MONOTONIC, &ev, &id_) != 0) return false;
      made_ = true;
      tid_ = tid;
    }
    struct itimerspec its;
    std::memset(&its, 0, sizeof its);
    its.it_value.tv_sec = first_ns / 1000000000L;
    its.it_value.tv_nsec = first_ns % 1000000000L;
    its.it_interval.tv_sec = repeat_ns / 1000000000L;
    its.it_interval.tv_nsec = repeat_ns % 1000000000L;
    return timer_settime(id_, 0, &its, nullptr) == 0;
  }
  void disarm() {
    if (!made_ || tid_ != current_tid()) return;
    struct itimerspec its;
    std::memset(&its, 0, sizeof its);
    timer_settime(id_, 0, &its, nullptr);
  }

 private:
  static pid_t current_tid() { return static_cast<pid_t>(syscall(SYS_gettid)); }
  timer_t id_{};
  pid_t tid_ = 0;
  bool made_ = false;
};

LockResult lock_wait(int fd, std::uint64_t off, std::uint64_t len, short type, int ms) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
  install_wait_handler();
  // The signal must be deliverable to this thread while it waits.
  sigset_t sig, old;
  sigemptyset(&sig);
  sigaddset(&sig, wait_signal());
  pthread_sigmask(SIG_UNBLOCK, &sig, &old);
  thread_local WaitTimer timer;
  struct flock fl = lock_range(off, len, type);
  LockResult r = LockResult::kHeld;
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    if (!timer.arm(static_cast<long>(left), 10 * 1000 * 1000L)) {
      // No timer to be had (a limit of the system): tries a few
      // milliseconds apart do the wait instead.
      r = ofd_lock(fd, off, len, type, F_OFD_SETLK);
      if (r != LockResult::kHeld) break;
      usleep(2000);
      continue;
    }
    const int rc = fcntl(fd, F_OFD_SETLKW, &fl);
    const int err = errno;
    timer.disarm();
    if (rc == 0) {
      r = LockResult::kOk;
      break;
    }
    if (err == EINTR) continue;  // the timer, or another signal: the loop looks at the clock
    r = err == EAGAIN || err == EACCES || err == EDEADLK ? LockResult::kHeld : LockResult::kError;
    break;
  }
  // A signal sent just before the timer was stopped is taken here, not left
  // to interrupt whatever this thread does next.
  struct timespec zero {};
  while (sigtimedwait(&sig, nullptr, &zero) > 0) {
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  if (r == LockResult::kHeld) {
    // A last try: the holder may have let go as the time ran out.
    r = ofd_lock(fd, off, len, type, F_OFD_SETLK);
  }
  return r;
}

}  // namespace

LockResult File::lock(std::uint64_t off, std::uint64_t len, bool exclusive) {
  return ofd_lock(fd_, off, len, exclusive ? F_WRLCK : F_RDLCK, F_OFD_SETLK);
}

LockResult File::lock_within(std::uint64_t off, std::uint64_t len, bool exclusive, int ms) {
  LockResult r = lock(off, len, exclusive);
  if (r != LockResult::kHeld || ms <= 0) return r;
  return lock_wait(fd_, off, len, exclusive ? F_WRLCK : F_RDLCK, ms);
}

// Giving back a lock fails only for a bad descriptor, which closing ends
// with every lock of the file anyway.
void File::unlock(std::uint64_t off, std::uint64_t len) { (void)ofd_lock(fd_, off, len, F_UNLCK, F_OFD_SETLK); }

}  // namespace dbf
