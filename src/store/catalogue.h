// The catalogue: the structure of every table the program owns, field by
// field in file order. The structure test compares a table on disk with its
// entry here and migrates it when they differ.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace store {

struct FieldDef {
  std::string_view name;  // upper case, at most 10 characters
  char type;              // C N D L M
  std::uint16_t len;
  std::uint8_t dec;
  std::string_view description;  // code page 852; employee fields only, "" when none
};

struct TableDef {
  std::string_view stem;  // file name without the year: "dolgoz", "berceg"
  std::span<const FieldDef> fields;
  // Bytes of one record: the deleted flag and every field.
  std::uint32_t record_length() const {
    std::uint32_t n = 1;
    for (const FieldDef& f : fields) n += f.len;
    return n;
  }
};

// Every entry, in the order in which a file name is matched against them.
const std::vector<TableDef>& catalogue();

// The entry for a file's base name ("dolgoz25", "Xolgoz25" never matches):
// the first entry whose stem begins the name, case-insensitively; nullptr
// for a table the catalogue does not define.
const TableDef* find_table(std::string_view file);

}  // namespace store
