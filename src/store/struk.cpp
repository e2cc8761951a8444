#include "store/struk.h"

#include <filesystem>
#include <system_error>

#include "dbf/names.h"
#include "dbf/transfer.h"
#include "store/access.h"
#include "store/create.h"
#include "store/messages.h"
#include "store/session.h"
#include "xbase/memvar.h"
#include "xbase/strings.h"

namespace store {

namespace testing {
void (*after_backup)() = nullptr;
}

namespace {

namespace fs = std::filesystem;

void set_ujindex(bool v) { xbase::Memvars::global().set("UJINDEX", xbase::Value::logical(v)); }

// The existing file `name` + ext in dir, or "".
std::string existing(const std::string& dir, const std::string& name, std::string_view ext) {
  return dbf::find_existing((fs::path(dir.empty() ? "." : dir) / (name + std::string(ext))).string());
}

void remove_if(const std::string& path) {
  std::error_code ec;
  if (!path.empty()) fs::remove(path, ec);
}

// Moves dir/from.ext to dir/to.ext (lower case) when it exists.
void move_file(const std::string& dir, const std::string& from, const std::string& to, std::string_view ext) {
  const std::string src = existing(dir, from, ext);
  if (src.empty()) return;
  const std::string dst = file_in(dir, to + std::string(ext));
  std::error_code ec;
  fs::rename(src, dst, ec);
}

void restore_backup(const std::string& dir, const std::string& file, const std::string& backup) {
  remove_if(existing(dir, file, ".dbf"));
  remove_if(existing(dir, file, ".dbt"));
  move_file(dir, backup, file, ".dbf");
  move_file(dir, backup, file, ".dbt");
}

}  // namespace

bool same_structure(const std::vector<dbf::Field>& fields, const TableDef& def) {
  if (fields.size() != def.fields.size()) return false;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const dbf::Field& a = fields[i];
    const FieldDef& b = def.fields[i];
    if (xbase::upper(xbase::rtrim(a.name)) != xbase::upper(xbase::rtrim(b.name))) return false;
    if (a.type != b.type || a.len != b.len || a.dec != b.dec) return false;
  }
  return true;
}

std::string backup_name(std::string_view file) { return "X" + std::string(file.substr(file.empty() ? 0 : 1)); }

bool recover_interrupted_migration(const std::string& file, const std::string& dir) {
  const std::string backup = backup_name(file);
  if (existing(dir, backup, ".dbf").empty()) {
    remove_if(existing(dir, backup, ".dbt"));  // left over from the last step of a finished migration
    return false;
  }
  restore_backup(dir, file, backup);
  return true;
}

void STRUK(const std::string& file, const std::string& dir, std::string alias) {
  if (alias.empty()) alias = file;
  set_ujindex(false);
  const TableDef* def = find_table(file);
  dbf::WorkAreas& wa = areas();
  const int area = wa.area_of(alias);
  dbf::Table* t = area ? wa.table(area) : nullptr;
  if (!def || !t) return;
  const bool employees = def->stem == "dolgoz";
  if (same_structure(t->fields(), *def)) {
    if (employees) DOLGLEIR();
    return;
  }

  const std::uint32_t remembered = t->recno() <= t->reccount() ? t->recno() : 0;
  status(std::string("Türelem   "_852) + file + std::string(" szerkezetváltás ...     "_852));
  wa.close(area);

  const std::string backup = backup_name(file);
  remove_if(existing(dir, backup, ".dbf"));
  remove_if(existing(dir, backup, ".dbt"));
  move_file(dir, file, backup, ".dbf");
  move_file(dir, file, backup, ".dbt");
  if (testing::after_backup) testing::after_backup();

  const std::string path = file_in(dir, file);
  std::string error;
  wa.select(area);
  if (create_table(path, &error) != dbf::Status::kOk || !NETUSE(path, alias, false, 5)) {
    message(std::string(kMatatja) + file + ".dbf");
    restore_backup(dir, file, backup);
    quit();
  }
  dbf::TransferResult result;
  dbf::Status s = dbf::append_from(*wa.table(), existing(dir, backup, ".dbf"), {}, &result, &error);
  if (s != dbf::Status::kOk || (result.records == 0 && remembered != 0)) {
    wa.close(area);
    message(std::to_string(remembered) + std::string(" helyett 0 lett a rekordszám! Vajon miért?"_852));
    restore_backup(dir, file, backup);
    quit();
  }
  remove_if(existing(dir, backup, ".dbf"));
  remove_if(existing(dir, backup, ".dbt"));
  set_ujindex(true);
  status("");
  if (employees) DOLGLEIR();
}

void DOLGLEIR() {
  const std::string ev = text_value("EV", "25");
  const TableDef* emp = find_table("dolgoz" + ev);
  if (!emp) return;
  const std::string path = file_in(dirs().common, "stdolg" + ev);
  std::string error;
  if (create_table(path, &error) != dbf::Status::kOk) {
    message(error.empty() ? path : error);
    return;
  }
  dbf::Status st;
  auto t = dbf::Table::open(path, dbf::OpenOptions{false, false}, &st, &error);
  if (!t) {
    message(error.empty() ? path : error);
    return;
  }
  // The first failure stops the list, and is shown.
  st = dbf::Status::kOk;
  auto add = [&](std::string_view name, char type, int len, int dec, std::string_view desc) {
    if (st == dbf::Status::kOk) st = t->append_blank();
    if (st == dbf::Status::kOk) st = t->put(0, xbase::Value::text(name));
    if (st == dbf::Status::kOk) st = t->put(1, xbase::Value::text(std::string(1, type)));
    if (st == dbf::Status::kOk) st = t->put(2, xbase::Value::number(len));
    if (st == dbf::Status::kOk) st = t->put(3, xbase::Value::number(dec));
    if (st == dbf::Status::kOk) st = t->put(4, xbase::Value::text(desc));
  };
  add("SSZ", 'C', 4, 0, " Sorszám"_852);
  for (const FieldDef& f : emp->fields)
    if (!f.description.empty()) add(f.name, f.type, f.len, f.dec, f.description);
  if (st == dbf::Status::kOk) st = t->commit();
  if (st != dbf::Status::kOk) message(t->last_error());
}

}  // namespace store
