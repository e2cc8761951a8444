// " Egyéb ": year-end tasks, one-off returns, table maintenance, the last
// lists, earlier years' lists and the month close.
#include "ui/menu_tree.h"
#include "ui/named_values.h"
#include "ui/session.h"
#include "xbase/codepage.h"

namespace ui::tree {

using namespace xbase::literals;

namespace {

// In network mode the month close needs every table to itself: the
// maintenance refuses while anyone else works in the company.
After month_close() {
  if (named_flag("HALO") && !run_operation("HOZARKARBAN")) return After::Stay;
  run_operation("UJHO");
  return After::Stay;
}

// A clerk with rights level 4 may only handle the lists and close the
// month; any other item takes them back to the top menu.
std::function<After()> restricted(std::function<After()> action) {
  return [action] { return named_text("JOGSZ", "2") == "4" ? After::Leave : action(); };
}

}  // namespace

void other_menu() {
  const std::string close_label =
      std::string(" 6  Hónap zárása "_852) +
      (named_text("HO", "01") == "12" ? std::string("/ új év kezdése "_852) : std::string(16, ' '));
  drop_down(2, 'B', 'N',
            {
                {std::string(" 1  Év végi szja feladatok      \x10"_852), "", true, restricted(call("EVVEGI"))},
                {std::string(" 2  Alkalmi adatszolgáltatás    \x10"_852),
                 std::string("Egy magánszemély 08.XML, 58.IMP"_852), true, restricted(call("ADATSZOL2"))},
                {std::string(" 3  Indexelés, karbantartás      "_852), "", true, restricted(call("KARBAN"))},
                {std::string(" 4  Listák kezelése             \x10"_852), std::string("Utolsó listák kezelése"_852),
                 true, call("NYOMI")},
                {std::string(" 5  Korábbi évek listái          "_852), std::string("Bérkarton, dolgozó törzs"_852),
                 true, restricted(call("KORALIST"))},
                {close_label, std::string("Az aktuális hónap figyelmeztetésre jelölése"_852), true, month_close},
                {std::string(" 0  Előző menü                   "_852), "", true, {}},
            },
            4);
}

}  // namespace ui::tree
