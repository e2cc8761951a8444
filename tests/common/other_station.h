// Another workstation of a shared company directory, played by a child
// process: it opens a table (shared, or exclusively when asked), locks
// record 1 when asked, tells the parent, and waits until it is released.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "dbf/table.h"

namespace test_common {

class OtherStation {
 public:
  struct Options {
    bool exclusive = false;
    bool lock_first = false;
  };
  explicit OtherStation(const std::string& path) : OtherStation(path, Options{}) {}
  OtherStation(const std::string& path, Options o) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      dbf::Status st;
      std::string error;
      auto t = dbf::Table::open(path, dbf::OpenOptions{!o.exclusive, false}, &st, &error);
      bool ok = t != nullptr;
      if (ok && o.lock_first) ok = t->lock_record(1) == dbf::Status::kOk;
      const char c = ok ? '1' : '0';
      if (write(fds[1], &c, 1) != 1) _exit(1);
      pause();
      _exit(0);
    }
    close(fds[1]);
    char c = 0;
    ready_ = read(fds[0], &c, 1) == 1 && c == '1';
    close(fds[0]);
  }
  OtherStation(const OtherStation&) = delete;
  OtherStation& operator=(const OtherStation&) = delete;
  ~OtherStation() { release(); }
  // The other workstation ends: its opens and locks are gone.
  void release() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }
  bool ready() const { return ready_; }

 private:
  pid_t pid_ = -1;
  bool ready_ = false;
};

}  // namespace test_common
