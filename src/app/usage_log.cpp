#include "app/usage_log.h"

#include <unistd.h>

#include <ctime>
#include <memory>
#include <vector>

#include "app/paths.h"
#include "dbf/names.h"
#include "store/access.h"
#include "store/bongesz.h"
#include "store/messages.h"
#include "store/session.h"
#include "ui/browse.h"
#include "ui/dialogs.h"
#include "ui/row_source.h"
#include "ui/session.h"
#include "xbase/codepage.h"
#include "xbase/date.h"
#include "xbase/memvar.h"
#include "xbase/strings.h"

namespace app {
namespace {

using namespace xbase::literals;

std::uint32_t g_run_record = 0;

std::string now_hms() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%H:%M:%S", &tm);
  return buf;
}

void put(dbf::Table& t, std::string_view field, const xbase::Value& v) {
  const int i = t.field_index(field);
  if (i >= 0) t.put(i, v);
}
std::string get_text(dbf::Table& t, std::string_view field) {
  const int i = t.field_index(field);
  xbase::Value v;
  if (i >= 0) t.get(i, v);
  return v.str;
}

// Opens the log in a free work area; on failure shows `refusal` + file name.
dbf::Table* open_log(int tries, std::string_view refusal) {
  dbf::WorkAreas& wa = store::areas();
  wa.select(0);
  const std::string path = log_path();
  if (!store::NETUSE(path, "log", store::logical_value("HALO"), tries)) {
    store::message(std::string(refusal) + "log.dbf");
    return nullptr;
  }
  return wa.table();
}

}  // namespace

std::string workstation_name() {
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) != 0) return "";
  return std::string(host).substr(0, 10);
}

std::string log_path() { return store::file_in(store::dirs().company, "log"); }

bool open_run_record() {
  dbf::Table* t = open_log(5, "Más zárolta!  "_852);
  if (!t) return false;
  if (store::ADDREC(5)) {
    put(*t, "NUSER", xbase::Value::text(workstation_name()));
    put(*t, "USER", xbase::Value::text(store::text_value("WHO")));
    put(*t, "SDATE", xbase::Memvars::global().get("KDATE"));
    put(*t, "STIME", xbase::Value::text(now_hms()));
    put(*t, "HVERZIO", xbase::Value::text(store::text_value("VERZIO")));
    t->commit();
    g_run_record = t->recno();
    t->unlock_all();
  } else {
    store::message("Láthatatlan lett !"_852);
  }
  store::areas().close();
  return true;
}

std::uint32_t run_record() { return g_run_record; }

void HQUIT(bool mark) {
  // Nothing below may end the program a second way.
  store::set_quit_handler(nullptr);
  dbf::Table* t = open_log(8, "Más zárolta!  "_852);
  if (t) {
    const std::string me = workstation_name();
    // A record of this workstation without a start date was left by a run
    // that died while appending it.
    if (t->field_index("NUSER") >= 0 && !me.empty()) {
      const std::uint32_t n = t->reccount();
      for (std::uint32_t r = 1; r <= n; ++r) {
        t->go_to(r);
        if (t->deleted()) continue;
        xbase::Value sdate;
        t->get(t->field_index("SDATE"), sdate);
        if (sdate.date != 0 || get_text(*t, "NUSER").rfind(me, 0) != 0 || r == g_run_record) continue;
        if (store::RECLOCK(5)) {
          t->delete_record();
          t->commit();
          t->unlock_record(r);
        } else {
          store::message("Látható maradt!"_852);
        }
      }
    }
    if (mark && g_run_record != 0 && g_run_record <= t->reccount()) {
      t->go_to(g_run_record);
      if (store::RECLOCK(5)) {
        put(*t, "EDATE", xbase::Value::day(xbase::today()));
        put(*t, "ETIME", xbase::Value::text(now_hms()));
        put(*t, "UPDBF", xbase::Value::text(store::text_value("MUPD")));
        t->commit();
        t->unlock_all();
      } else {
        store::message(std::string(store::kMatatja) + "log.dbf");
      }
    }
  }
  store::areas().close_all();
  throw store::ProgramEnd(0);
}

std::string users_in() {
  std::string out;
  dbf::Status st;
  std::string error;
  auto t = dbf::Table::open(log_path(), dbf::OpenOptions{true, true}, &st, &error);
  if (!t) return out;
  for (dbf::Status s = t->go_top(); s == dbf::Status::kOk && !t->eof(); s = t->skip(1)) {
    if (t->deleted()) continue;
    const std::string user(xbase::rtrim(get_text(*t, "USER")));
    xbase::Value edate;
    t->get(t->field_index("EDATE"), edate);
    if (!user.empty() && edate.date == 0) out += " " + user + ",";
  }
  return out;
}

void BELEPETT() {
  dbf::WorkAreas& wa = store::areas();
  const int previous = wa.current();
  dbf::Table* t = open_log(8, "Más zárolta !  "_852);
  if (t) {
    wa.close();
    ui::ALU("Bent:" + users_in());
  }
  wa.select(previous);
}

void LOGNEZ() {
  dbf::WorkAreas& wa = store::areas();
  const int previous = wa.current();
  dbf::Table* t = open_log(8, "Más zárolta!  "_852);
  if (t) {
    store::BONGESZ("log");
    wa.close(wa.area_of("log"));
  }
  wa.select(previous);
}

}  // namespace app
