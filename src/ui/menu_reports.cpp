// " Kimutatások ": returns and posting, wage cards, time data,
// certificates, labour statistics and the parametric query.
#include <filesystem>

#include "ui/dialogs.h"
#include "ui/menu_tree.h"
#include "ui/named_values.h"
#include "ui/session.h"
#include "ui/table_list.h"
#include "xbase/codepage.h"

namespace ui::tree {

using namespace xbase::literals;

namespace {

// Table rows for the payroll and intra-month tables, which the parametric query switches between.
constexpr int kPayroll = 2, kAdhoc = 3;

After time_data() {
  drop_down(3, 'V', 'V',
            {
                {std::string(" 1  Betegszabadság      "_852), "", true, call("BETSZAB")},
                {std::string(" 2  Szabadság, túlóra   "_852), "", true, call("SZABLIST")},
                {std::string(" 3  Szabadságkarton     "_852), std::string("Havi bontásban"_852), true, call("HAVISZAB")},
                {std::string(" 4  Apákat megillető k. "_852), std::string("Szülő apa munkaidő-kedvezménye"_852),
                 true, call("SZAPALIST")},
                {std::string(" 5  Elszámoláshoz ürlap "_852), "", true, call("URLAP")},
                {std::string(" 0  Előző menü          "_852), "", true, {}},
            });
  return After::Stay;
}

std::function<After()> statistics(std::string months, std::string kind) {
  return [months, kind] {
    // An empty months argument takes the current month from HO, as the monthly report does.
    set_named_text("FHO", months.empty() ? named_text("HO", "01") : months);
    set_named_text("OPARG", kind);
    run_operation("MUGYJ");
    return After::Stay;
  };
}

After quarterly_statistics() {
  // Indexed by the typed digit minus '1', so "3" selects "07,08,09".
  static const char* const kQuarters[] = {"01,02,03", "04,05,06", "07,08,09", "10,11,12"};
  for (;;) {
    bool escaped = false;
    // The prompt repeats until Esc or a single digit from 1 to 4. Other input, including an empty
    // answer, asks again.
    const std::string q = ACCEPTAT(29, 0, 1, "Negyedév:"_852, "", &escaped);
    if (escaped) return After::Stay;
    if (q.size() == 1 && q[0] >= '1' && q[0] <= '4') {
      set_named_text("FHO", kQuarters[q[0] - '1']);
      set_named_text("OPARG", "Negyedéves"_852);
      run_operation("MUGYJ");
      return After::Stay;
    }
  }
}

After labour_statistics() {
  drop_down(3, 'V', 'V',
            {
                {std::string(" 1  Havi munkaügyi jelentés "_852), "", true, statistics("", "Havi")},
                {std::string(" 2  Negyedéves jelentés     "_852), "", true, quarterly_statistics},
                {std::string(" 3  Éves jelentés           "_852), "", true,
                 statistics("01,02,03,04,05,06,07,08,09,10,11,12", std::string("Éves"_852))},
                {std::string(" 4  Szeptemberi kereset     "), "", true, call("LETSZAM")},
                {std::string(" 5  Decemberi létszám       "_852), "", true, call("DECLETSZ")},
                {std::string(" 0  Előző menü              "_852), "", true, {}},
            });
  return After::Stay;
}

After parametric_query() {
  for (;;) {
    set_named_int("MFEL", 1);
    // FELTKER is offered again after each query. Vissza or any answer other than 1 or 2 ends the
    // loop.
    const int which = ALKERD(0, "", {"Rendszeres", "Eseti", "Vissza"});
    if (which != 1 && which != 2) break;
    const int table = which == 1 ? kPayroll : kAdhoc;
    select_table(table);
    // OPARG takes the alias of the chosen table before FELTKER runs.
    set_named_text("OPARG", ALLOM(table).alias);
    run_operation("FELTKER");
  }
  // The payroll table is left current even after queries on the intra-month table.
  select_table(kPayroll);
  return After::Stay;
}

// The wage card and the time lists leave their sort orders behind as work
// files in the working directory.
void remove_work_files() {
  std::error_code ignored;
  // The error_code overload reports a missing file or any other failure through `ignored` and does
  // not throw.
  for (const char* f : {"tav.ntx", "esev.ntx"}) std::filesystem::remove(f, ignored);
}

}  // namespace

void reports_menu() {
  std::vector<Item> items{
      {std::string(" 1  Adatszolg, bérfeladás \x10"_852), "", true, call("ADATSZOLGM")},
      {std::string(" 2  Bérnyilvántartó lap    "_852), std::string("Bérkarton"_852), true, call("BERKARTON")},
      {std::string(" 3  Időadatok             \x10"_852), std::string("Betegszabadság, szabadság"_852), true,
       time_data},
      {std::string(" 4  Igazolások            \x10"_852), "", true, call("IGAZOLASM")},
      {std::string(" 5  Munkaügyi statisztika \x10"_852), "", true, labour_statistics},
  };
  // The parametric query item is added only when PRMS is set.
  if (named_flag("PRMS"))
    items.push_back({std::string(" 6  Paraméteres lekérdezés "_852), "", true, parametric_query});
  items.push_back({std::string(" 0  Előző menü             "_852), "", true, {}});
  drop_down(2, 'B', 'J', items);
  // Runs after the drop-down closes, whatever was chosen there.
  remove_work_files();
}

}  // namespace ui::tree
