#include "store/access.h"

#include <functional>

#include "dbf/names.h"
#include "store/messages.h"
#include "store/session.h"
#include "xbase/codepage.h"

namespace store {
namespace {

dbf::Status g_open_status = dbf::Status::kOk;
std::string g_open_error;

// One try, then half-second waits while time remains; 0 seconds: no limit.
bool retry_half_seconds(double seconds, const std::function<dbf::Status()>& attempt) {
  dbf::Status s = attempt();
  double left = seconds;
  while (s == dbf::Status::kLocked && (seconds == 0 || left > 0)) {
    wait_or_key(500);
    left -= 0.5;
    s = attempt();
  }
  return s == dbf::Status::kOk;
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
    wait_or_key(1000);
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
  return retry_half_seconds(seconds, [&] { return t->lock_record(n); });
}

bool FILLOCK(double seconds) {
  dbf::Table* t = current_table();
  if (!t) return false;
  return retry_half_seconds(seconds, [&] { return t->lock_file(); });
}

bool ADDREC(double seconds) {
  dbf::Table* t = current_table();
  if (!t) return false;
  return retry_half_seconds(seconds, [&] { return t->append_blank(); });
}

bool write_locked(const std::function<void(dbf::Table&)>& change) {
  dbf::Table* t = current_table();
  if (!t || !RECLOCK(5)) {
    message(kMatatSz);
    return false;
  }
  const std::uint32_t n = t->recno();
  change(*t);
  t->commit();
  t->unlock_record(n);
  return true;
}

bool append_locked(const std::function<void(dbf::Table&)>& fill) {
  dbf::Table* t = current_table();
  if (!t || !ADDREC(5)) {
    message(kMatatSz);
    return false;
  }
  const std::uint32_t n = t->recno();
  fill(*t);
  t->commit();
  t->unlock_record(n);
  return true;
}

}  // namespace store
