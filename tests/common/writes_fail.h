// Writes that fail as on a full disk: while an object of this class lives,
// no write of this process into a regular file succeeds (the file size
// limit is set to one byte, and the signal the kernel sends for going past
// it is ignored, so the write fails with EFBIG). Reads and locks work.
// Keep the scope to the code under test: output redirected to a file is
// written meanwhile neither.
#pragma once

#include <signal.h>
#include <sys/resource.h>

namespace test_common {

class WritesFail {
 public:
  WritesFail() {
    ok_ = getrlimit(RLIMIT_FSIZE, &was_) == 0;
    old_signal_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = was_;
    limit.rlim_cur = 1;
    ok_ = ok_ && setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~WritesFail() {
    setrlimit(RLIMIT_FSIZE, &was_);
    signal(SIGXFSZ, old_signal_);
  }
  WritesFail(const WritesFail&) = delete;
  WritesFail& operator=(const WritesFail&) = delete;
  // Whether the limit was set (a test asserts it, so that it cannot pass
  // without writes having failed).
  bool ok() const { return ok_; }

 private:
  rlimit was_{};
  void (*old_signal_)(int) = SIG_DFL;
  bool ok_ = false;
};

}  // namespace test_common
