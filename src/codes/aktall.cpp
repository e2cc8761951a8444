#include "codes/aktall.h"

#include <memory>

#include "codes/table_use.h"
#include "store/karban.h"
#include "store/session.h"
#include "ui/session.h"
#include "xbase/strings.h"

namespace codes {

namespace {

// One current table at a time: the menus open the next one only after
// they are done with the last.
std::unique_ptr<UsedTable>& current() {
  static std::unique_ptr<UsedTable> t;
  return t;
}

bool common_table(std::string_view alias) { return alias == "jogcim" || alias == "levkod"; }

}  // namespace

std::string aktall_path(std::string_view alias) {
  const std::string dir = common_table(alias) ? store::dirs().common : store::dirs().company;
  return store::file_in(dir, std::string(alias) + store::text_value("EV", "25"));
}

bool NYAKTALL() {
  const std::string alias = xbase::lower(xbase::alltrim(store::text_value("AKTALL")));
  if (alias.empty()) return false;
  ZAKTALL();
  const std::string path = aktall_path(alias);
  const std::string dir = common_table(alias) ? store::dirs().common : store::dirs().company;
  auto t = std::make_unique<UsedTable>(path, alias,
                                       std::vector<std::string>{store::index_file(dir, alias + store::text_value("EV", "25"))});
  if (!t->ok()) return false;
  const int area = t->area();
  current() = std::move(t);
  store::areas().select(area);
  return true;
}

void ZAKTALL() {
  // UsedTable's end closes only what it opened and restores the area that
  // was current when it was made.
  current().reset();
}

void register_aktall_operations() {
  ui::register_operation("NYAKTALL", [] { return NYAKTALL(); });
  ui::register_operation("ZAKTALL", [] {
    ZAKTALL();
    return true;
  });
}

}  // namespace codes
