// " Törzsadatok ": employees, calendar and constants, and the code tables,
// each with its record menu.
#include "ui/dialogs.h"
#include "ui/menu_tree.h"
#include "ui/named_values.h"
#include "ui/session.h"
#include "ui/table_list.h"
#include "xbase/codepage.h"

namespace ui::tree {

using namespace xbase::literals;

namespace {

// Table rows passed to select_table and ALLOM, and compared against in record_menu and code_table.
constexpr int kEmployees = 1, kCostCentres = 5, kPayTitles = 6, kDeductions = 7, kUnits = 8, kBroughtForward = 4;

// Opens the brought-forward table only for the browse and closes it again. The employee table is
// left current in every case, including when NYAKTALL fails.
After browse_brought_forward() {
  select_table(kBroughtForward);
  if (run_operation("NYAKTALL")) {
    set_named_text("OPARG", "hozott");
    run_operation("BONGESZ");
    run_operation("ZAKTALL");
  }
  select_table(kEmployees);
  return After::Stay;
}

// The record menu of table row `table`: entry, search and modification,
// list, and for employees the operations on the whole table. Returns the
// row of the item chosen last.
int record_menu(int table) {
  // EV is read once and goes into the labels of items 5 and 6 and into the cost-centre message. EV
  // "25" makes item 5 read " 5  25T1041 bejelent.XML ".
  const std::string ev = named_text("EV", "25");
  // JAR1 takes the table's name, and the screen counters start at screen 1, page 0 before any
  // operation of this menu runs.
  set_named_text("JAR1", ALLOM(table).name);
  set_named_int("SCRNNUM", 1);
  set_named_int("OLDSCRN", 1);
  set_named_int("LAP", 0);
  const bool employees = table == kEmployees;
  // The operations work on the current table; an operation started from
  // here may have made another one current.
  auto on_table = [table](std::string name) {
    return [table, name] {
      select_table(table);
      run_operation(name);
      return After::Stay;
    };
  };
  std::vector<Item> items{
      {std::string(" 1  Felvitel             "), "", true, on_table("FELVITEL")},
      {std::string(" 2  Keresés, módosítás   "_852), "", true, on_table("KERESES")},
  };
  if (employees) {
    // For employees, Lista only shows a hint to use the conditional search; LISTA is not run.
    items.push_back({std::string(" 3  Lista                "), "", true, [] {
                       ALU("Használja a feltételes keresést!"_852);
                       return After::Stay;
                     }});
    items.push_back({std::string(" 4  Sz. szám cseréje     "_852), std::string("Csere minden állományban"_852), true,
                     on_table("SZCSERE")});
    items.push_back({" 5  " + ev + "T1041 bejelent.XML ", "", true, on_table("T1041")});
    // Item 6 is shown disabled unless EFOBEJ is set.
    items.push_back({" 6  " + ev + std::string("T1042E bejelentés  "_852), std::string("Efo bejelentés"_852),
                     named_flag("EFOBEJ", true), on_table("T1042E")});
    items.push_back({std::string(" 7  Hozott böngészése    "_852), "", true, browse_brought_forward});
  } else {
    items.push_back({std::string(" 3  Lista                "), "", true, on_table("LISTA")});
    // Only the cost-centre table gets a fourth item, the contir chart.
    if (table == kCostCentres)
      items.push_back({std::string(" 4  Kontírtábla        "_852),
                       std::string("Közös   -   "_852) + ev + std::string("08A bevallás kontírozása"_852), true,
                       on_table("KONTIRBE")});
  }
  items.push_back({std::string(" 0  Előző menü           "_852), "", true, {}});
  // Its result is handed back to code_table, which uses it to decide on the reload.
  const int last = drop_down(3, 'V', 'V', items, 2);
  // Reselected because the last operation may have left another table current.
  select_table(table);
  return last;
}

// A code table: opened through the table list, edited in the record menu,
// and loaded into memory again afterwards so that the screens see the
// changes.
After code_table(int table, const char* reload) {
  select_table(table);
  // When the table will not open, neither the record menu nor the reload runs.
  if (!run_operation("NYAKTALL")) return After::Stay;
  const int last = record_menu(table);
  // For the cost-centre table, a result of 4 means the contir chart was chosen last, and then the
  // reload is skipped. For the other tables this check never skips the reload.
  const bool contir_chart_last = table == kCostCentres && last == 4;
  if (!contir_chart_last) run_operation(reload);
  return After::Stay;
}

After employees() {
  select_table(kEmployees);
  // MAXSCRN is 5 when CTBS is set and 4 otherwise, and it is set before the record menu runs.
  set_named_int("MAXSCRN", named_flag("CTBS", true) ? 5 : 4);
  record_menu(kEmployees);
  return After::Stay;
}

After calendar_and_constants() {
  drop_down(3, 'V', 'V',
            {
                {std::string(" 1  Naptár             "_852),
                 std::string("Havi munkanapok, ebböl fizetett ünnep, havibéres osztószám  -  Közös"_852), true,
                 call("NAPTARBE")},
                {std::string(" 2  Konstansok         "), std::string("Cég"_852), true, call("KONSTBE")},
                {std::string(" 3  Nyugdíjpénztár     "_852), std::string("Közös"_852), true, call("NYPENZBE")},
                {std::string(" 4  FEOR               "), std::string("Közös"_852), true, call("FEORBE")},
                {std::string(" 0  Vissza             "), "", true, {}},
            });
  return After::Stay;
}

}  // namespace

void master_data_menu() {
  drop_down(2, 'N', 'J',
            {
                {std::string(" 1  Dolgozók adatai      \x10"_852), "", true, employees},
                {std::string(" 2  Naptár, konstansok   \x10"_852),
                 std::string("Havi munkanapok, cég konstansok, nyugdíj pénztár, FEOR, "_852), true,
                 calendar_and_constants},
                {std::string(" 3  Fk.szám, kontírtábla \x10"_852),
                 std::string("Költségnem jogcímekhez, költséghely, feladáshoz fk.szám"_852), true,
                 [] { return code_table(kCostCentres, "BKTGHBE"); }},
                {std::string(" 4  Kifizetési jogcímek  \x10"_852), "", true,
                 [] { return code_table(kPayTitles, "JOGCIMBE"); }},
                {std::string(" 5  Levonási jogcímek    \x10"_852), "", true,
                 [] { return code_table(kDeductions, "LEVKODBE"); }},
                {std::string(" 6  Kifizető egységek    \x10"_852), "", true,
                 [] { return code_table(kUnits, "EGYSEGBE"); }},
                {std::string(" 7  Változások leírása    "_852), "", true, call("VALTOZAS")},
                {std::string(" 0  Előző menü            "_852), "", true, {}},
            },
            1);
}

}  // namespace ui::tree
