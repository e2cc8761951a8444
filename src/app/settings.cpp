#include "app/settings.h"

#include <filesystem>
#include <system_error>

#include "dbf/names.h"
#include "dbf/table.h"
#include "store/failure.h"
#include "store/session.h"
#include "xbase/memvar.h"

namespace app {
namespace {

struct Setting {
  const char* name;
  int len;
};
constexpr Setting kSettings[] = {{"MEMLNO", 1}, {"MEM1E", 1}, {"MEMTSZ", 11}};

std::string settings_file(const std::string& dir, const std::string& yy) {
  return (std::filesystem::path(dir) / ("rogan" + yy + ".dbm")).string();
}

}  // namespace

void set_setting_defaults() {
  for (const Setting& s : kSettings)
    xbase::Memvars::global().set(s.name, xbase::Value::text(std::string(static_cast<std::size_t>(s.len), ' ')));
}

void load_settings(const std::string& dir) {
  const std::string ev = store::text_value("EV", "25"), ee = store::text_value("EE", "24");
  std::string path = dbf::find_existing(settings_file(dir, ev));
  if (path.empty()) {
    const std::string last = dbf::find_existing(settings_file(dir, ee));
    if (last.empty()) return;
    path = dbf::path_for_create(settings_file(dir, ev));
    std::error_code ec;
    std::filesystem::copy_file(last, path, ec);
    if (ec) return;
  }
  dbf::Status st;
  std::string error;
  auto t = dbf::Table::open(path, dbf::OpenOptions{true, true}, &st, &error);
  if (!t || t->go_top() != dbf::Status::kOk || t->eof()) return;
  for (const Setting& s : kSettings) {
    const int i = t->field_index(s.name);
    if (i < 0) continue;
    xbase::Value v;
    // An unreadable file leaves the defaults, as a missing one does.
    if (t->get(i, v) != dbf::Status::kOk) return;
    xbase::Memvars::global().set(s.name, v);
  }
}

bool save_settings(const std::string& dir) {
  const std::string path = dbf::path_for_create(settings_file(dir, store::text_value("EV", "25")));
  std::vector<dbf::Field> fields;
  for (const Setting& s : kSettings) {
    dbf::Field f;
    f.name = s.name;
    f.type = 'C';
    f.len = s.len;
    fields.push_back(f);
  }
  std::string error;
  auto failed = [&](const std::string& why) {
    store::message(store::without_directory(why, path));
    return false;
  };
  if (dbf::Table::create(path, fields, &error) != dbf::Status::kOk) return failed(error);
  dbf::Status s;
  auto t = dbf::Table::open(path, dbf::OpenOptions{false, false}, &s, &error);
  if (!t) return failed(error);
  s = t->append_blank();
  for (int i = 0; i < 3 && s == dbf::Status::kOk; ++i) s = t->put(i, xbase::Memvars::global().get(kSettings[i].name));
  if (s == dbf::Status::kOk) s = t->commit();
  if (s != dbf::Status::kOk) return failed(store::table_error(*t, s));
  return true;
}

}  // namespace app
