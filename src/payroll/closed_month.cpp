#include "payroll/closed_month.h"

#include <string>

#include "payroll/tax.h"
#include "store/session.h"
#include "ui/session.h"
#include "xbase/strings.h"

namespace payroll {

bool month_has_closed_record(std::string_view honap) {
  dbf::Table* t = store::areas().find_alias("rendsz");
  if (!t) return false;
  const int fho = t->field_index("HONAP"), fzar = t->field_index("HOZAR");
  if (fho < 0 || fzar < 0) return false;
  const std::string want = xbase::padr(honap, 2);
  const std::uint32_t keep = t->recno();
  bool closed = false;
  const std::uint32_t n = t->reccount();
  for (std::uint32_t r = 1; r <= n && !closed; ++r) {
    if (t->go_to(r) != dbf::Status::kOk) {
      // A record that cannot be read may be a closed one: the clerk is
      // told why and asked as for a closed month.
      store::message(t->last_error());
      closed = true;
      break;
    }
    if (t->eof() || t->deleted()) continue;
    xbase::Value ho, zar;
    if (t->get(fho, ho) != dbf::Status::kOk || ho.str != want) continue;
    closed = t->get(fzar, zar) == dbf::Status::kOk && zar.type == xbase::Type::Logical && zar.log;
  }
  if (keep != 0 && t->go_to(keep) != dbf::Status::kOk) store::message(t->last_error());
  return closed;
}

void register_closed_month_operation() {
  ui::register_operation("LEZARTHO", [] { return month_has_closed_record(run_text("HO")); });
}

}  // namespace payroll
