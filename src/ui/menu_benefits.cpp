// " EB ": health-insurance benefits, on the benefit table opened for the
// time the menu is shown.
#include "ui/menu_tree.h"
#include "ui/session.h"
#include "ui/table_list.h"
#include "xbase/codepage.h"

namespace ui::tree {

using namespace xbase::literals;

namespace {

constexpr int kBenefits = 11;

// Each action runs with the benefit table selected, whatever the previous item left current.
std::function<After()> on_benefits(std::function<After()> action) {
  return [action] {
    select_table(kBenefits);
    return action();
  };
}

}  // namespace

void benefits_menu() {
  select_table(kBenefits);
  // If the table does not open, no menu is shown and ZAKTALL is not run.
  if (!run_operation("NYAKTALL")) return;
  drop_down(2, 'B', 'J',
            {
                {std::string(" 1  EB számfejtés       "_852), "", true, on_benefits(call("TBFEL"))},
                {std::string(" 2  EB számfejtés lista "_852), "", true, on_benefits(call("TAPLIST"))},
                {std::string(" 3  Egyéni EB kimutatás "_852), "", true, on_benefits(call("EGYTAP"))},
                {std::string(" 4  OEP lemez           "), "", true, on_benefits(call("OEPLEMEZ"))},
                {std::string(" 5  Böngészés           "_852), "", true, on_benefits(call_with("BONGESZ", "tb"))},
                {std::string(" 0  Előző menü          "_852), "", true, {}},
            });
  QueuedKeysAside for_the_top_menu;
  // Selected again before closing, because the last action may have left another table current.
  select_table(kBenefits);
  run_operation("ZAKTALL");
}

}  // namespace ui::tree
