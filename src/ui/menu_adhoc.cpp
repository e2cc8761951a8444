// " Eseti ": intra-month payments, their lists and the closing of the
// month's payment and transfer lists.
#include "ui/dialogs.h"
#include "ui/menu_tree.h"
#include "ui/named_values.h"
#include "ui/session.h"
#include "ui/table_list.h"
#include "xbase/codepage.h"
#include "xbase/strings.h"

namespace ui::tree {

using namespace xbase::literals;

namespace {

constexpr int kAdhoc = 3;
constexpr int kUnitLength = 4;

// Entry and search work on the month's payments, and on one paying unit's
// employees when the clerk names one.
std::function<After()> on_month(std::string operation) {
  return [operation] {
    std::string unit;
    if (named_flag("VANKIF")) {
      bool escaped = false;
      unit = std::string(xbase::alltrim(ACCEPTAT(29, 0, kUnitLength, "Kifizető egység: "_852, "", &escaped)));
      if (escaped) return After::Stay;
    }
    set_named_text("SZUREGYS", unit);
    select_table(kAdhoc);
    if (run_operation("ESESZUR")) {
      select_table(kAdhoc);
      run_operation(operation);
      run_operation("ESESZURKI");
    }
    select_table(kAdhoc);
    return After::Stay;
  };
}

// Closing a list marks every payment of the month; a list closed by
// mistake cannot be opened again from here, so it is asked first.
std::function<After()> close_list(std::string operation) {
  return [operation] {
    set_named_int("MFEL", 2);
    if (INEM("Biztos") == 1) {
      select_table(kAdhoc);
      run_operation(operation);
    }
    return After::Stay;
  };
}

After simplified_employment() {
  const bool periods = named_flag("EFOBEJT", true);
  auto list = [](bool top) {
    return [top] {
      set_named_flag("TOP", top);
      run_operation("EFOLIST");
      return After::Stay;
    };
  };
  drop_down(3, 'V', 'V',
            {
                {std::string(" 1  Egyéni összesítő igazolás "_852), "", true, call("EFOIG")},
                {std::string(" 2  Időszak összesítő névsor  "_852), "", periods, list(false)},
                {std::string(" 3  Időszak összesítő top     "_852), "", periods, list(true)},
                {std::string(" 0  Előző menü                "_852), "", true, {}},
            });
  return After::Stay;
}

}  // namespace

void adhoc_menu() {
  select_table(kAdhoc);
  drop_down(2, 'B', 'J',
            {
                {std::string(" 1  Felvitel             "), "", true, on_month("FELVITEL")},
                {std::string(" 2  Keresés, módosítás   "_852), "", true, on_month("KERESES")},
                {std::string(" 3  Kifizetési jegyzék   "_852), "", true, call("ESEJEGYZEK")},
                {std::string(" 4  Kif.jegyzék zárása   "_852), "", true, close_list("ESELEZAR")},
                {std::string(" 5  Hóközi utalás zárása "_852), "", true, close_list("ESEUZAR")},
                {std::string(" 6  Böngészés            "_852), "", true, call_with("BONGESZ", "eseti")},
                {std::string(" 7  Efo kimutatások   \x10 "_852), "", true, simplified_employment},
                {std::string(" 0  Előző menü           "_852), "", true, {}},
            },
            1);
}

}  // namespace ui::tree
