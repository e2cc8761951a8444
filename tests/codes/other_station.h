// Another workstation of a shared company directory, played by a child
// process: it opens a table shared (and, when asked, locks record 1), tells
// the parent, and waits to be killed.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "dbf/table.h"

namespace codes_test {

class OtherStation {
 public:
  explicit OtherStation(const std::string& path, bool lock_first = false) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      dbf::Status st;
      std::string error;
      auto t = dbf::Table::open(path, dbf::OpenOptions{true, false}, &st, &error);
      bool ok = t != nullptr;
      if (ok && lock_first) ok = t->lock_record(1) == dbf::Status::kOk;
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
  ~OtherStation() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool ready() const { return ready_; }

 private:
  pid_t pid_ = -1;
  bool ready_ = false;
};

}  // namespace codes_test
