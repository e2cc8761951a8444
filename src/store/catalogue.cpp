/*
 * Finds a file's catalogue entry by lower-casing the name and taking the first entry whose stem
 * begins it.
 */
#include "store/catalogue.h"

#include "xbase/strings.h"

namespace store {

const TableDef* find_table(std::string_view file) {
  std::string name = xbase::lower(file);
  for (const TableDef& t : catalogue()) {
    if (name.size() >= t.stem.size() && std::string_view(name).substr(0, t.stem.size()) == t.stem) return &t;
  }
  return nullptr;
}

}  // namespace store
