// A scratch company with a headless console: the key script is given per
// test, and the run's named values the screens read are set after the
// console (which clears them) is installed.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "store/access.h"
#include "store/session.h"
#include "store/store_fixture.h"
#include "ui/session_fixture.h"
#include "xbase/memvar.h"
#include "xbase/strings.h"

namespace codes_test {

class Screens : public store_test::Company {
 protected:
  void TearDown() override {
    session.reset();
    Company::TearDown();
  }
  // Installs a console that will read `script`, and the run's values.
  void keys(const std::string& script, bool network = false) {
    session.reset();
    session = std::make_unique<Session>(script);
    xbase::Memvars& m = xbase::Memvars::global();
    m.set("EV", xbase::Value::text("25"));
    m.set("MUEV", xbase::Value::text("2025"));
    m.set("HO", xbase::Value::text("03"));
    m.set("HALO", xbase::Value::logical(network));
    m.set("XUS", xbase::Value::text("01"));
    m.set("CN", xbase::Value::text("Demo Kft"));
    m.set("MUPD", xbase::Value::text(""));
  }
  void set(const char* name, std::string_view text) {
    xbase::Memvars::global().set(name, xbase::Value::text(text));
  }
  std::string field(dbf::Table& t, std::uint32_t rec, const char* name) {
    t.go_to(rec);
    xbase::Value v;
    t.get(t.field_index(name), v);
    return v.str;
  }
  std::unique_ptr<Session> session;
};

// Another workstation with a table open shared (and, when asked, record 1
// locked): a child process that opens it, tells the parent and waits to be
// killed.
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

inline xbase::Value T(std::string_view s) { return xbase::Value::text(s); }

}  // namespace codes_test
