/*
 * Turns a catalogue entry into the engine's field list, in the same field order. It then creates
 * the empty table named by the path.
 */
#include "store/create.h"

#include "dbf/names.h"

namespace store {

std::vector<dbf::Field> field_list(const TableDef& t) {
  std::vector<dbf::Field> out;
  out.reserve(t.fields.size());
  for (const FieldDef& f : t.fields) {
    dbf::Field d;
    d.name.assign(f.name);
    d.type = f.type;
    d.len = f.len;
    d.dec = f.dec;
    out.push_back(std::move(d));
  }
  return out;
}

dbf::Status create_table(const std::string& path, std::string* error) {
  // An unknown stem returns kInvalid before any file is created.
  const TableDef* t = find_table(dbf::stem(path));
  if (!t) {
    if (error) *error = path + ": no table of this name in the catalogue";
    return dbf::Status::kInvalid;
  }
  return dbf::Table::create(path, field_list(*t), error);
}

}  // namespace store
