// " Bérelszámolás ": the monthly calculation, the register and payslips,
// the lists of pay elements and deductions, transfers, checks and the
// flat-rate sole traders' quarter.
#include "term/screen.h"
#include "ui/dialogs.h"
#include "ui/menu_tree.h"
#include "ui/named_values.h"
#include "ui/session.h"
#include "ui/table_list.h"
#include "xbase/codepage.h"

namespace ui::tree {

using namespace xbase::literals;

namespace {

// Table rows used with select_table and ALLOM in this menu.
constexpr int kPayroll = 2, kAbsences = 9, kCostHours = 10, kFlatRate = 21;
constexpr int kNameLength = 34;

// Changing a closed month changes what was already reported and posted:
// the clerk is warned and asked first.
After calculation() {
  // Only a present true answer starts the warning; an empty answer goes on as if the month were
  // open.
  const auto closed = ask("LEZARTHO");
  if (closed && *closed) {
    // Row 28, in the standard colour of the SZINUZEN colour set.
    console().screen().put(28, 1, "Lezárt hónap számfejtését matatja! Adatszolgáltatás, feladás változhat!"_852,
                           term::parse_colors(named_colour("SZINUZEN"))[term::ColorSlot::Standard]);
    set_named_int("MFEL", 2);
    // Any answer other than 1 returns without calculating.
    if (ALKERD(0, "Folytatja:", {"Igen", "Nem"}) != 1) return After::Stay;
  }
  select_table(kPayroll);
  set_named_text("AKTNEV", "Számfejtés"_852);
  set_named_int("MAXSCRN", 1);
  run_operation("RENDSZFEL");
  // The cost-hour ordering runs only when CKTGOSZT is set.
  if (named_flag("CKTGOSZT")) run_operation("LEORAKREND");
  // Reselected after the operations, which may leave another table current.
  select_table(kPayroll);
  return After::Stay;
}

After one_payslip() {
  const auto name = ask_name(43, "név:"_852, kNameLength);
  if (!name) return After::Stay;
  // found is optional: an empty result returns silently, and false means no match, which shows a
  // message.
  const auto found = seek_employee(*name);
  if (!found) return After::Stay;
  if (!*found) {
    ALU("Nincs ilyen dolgozó!"_852);
    return After::Stay;
  }
  set_named_int("MFEL", 1);
  const int where = ALKERD(0, "", {std::string("Nyomtatóra"_852), std::string("Képernyőre"_852), "Pdf-be"});
  // ALKERD returns the 1-based option; 0 returns without printing.
  if (where == 0) return After::Stay;
  // Exactly one destination flag ends up true, so an earlier run's destination never carries over.
  set_named_flag("ANYOM", where == 1);
  set_named_flag("KEPRE", where == 2);
  set_named_flag("PDFBE", where == 3);
  run_operation("BERLAP1");
  return After::Stay;
}

After payslips() {
  // The attendance tables of a working-time frame feed the slip's calendar
  // block; until they are kept, the payslips print without it.
  const bool frames = named_flag("IKRS") && has_operation("IKJELNYIT");
  const bool performance = named_flag("CTELJ");
  // A failed open returns at once, so neither ETNYIT nor IKJELZAR runs.
  if (frames && !run_operation("IKJELNYIT")) return After::Stay;
  // The slip prompt appears without a frame or without performance data, and otherwise only when
  // ETNYIT opens. For example, with frame and performance both on and ETNYIT failing, the prompt
  // is skipped but IKJELZAR still runs.
  if (!frames || !performance || run_operation("ETNYIT")) {
    set_named_int("MFEL", 2);
    const int how = ALKERD(0, "Bérlap:"_852, {"Egynek", std::string("Többnek"_852)});
    if (how == 2) run_operation("BERLAPOK");
    if (how == 1) one_payslip();
    // ETZAR runs only when ETNYIT was opened above.
    if (frames && performance) run_operation("ETZAR");
  }
  if (frames) run_operation("IKJELZAR");
  select_table(kPayroll);
  return After::Stay;
}

After pay_element_lists() {
  drop_down(3, 'V', 'V',
            {
                {std::string(" 1  Alap-, törzsbér  "_852), "", true, call("ABERLIST")},
                {std::string(" 2  Pótlék, egyéb j. "_852), "", true, call("POTLIST")},
                {std::string(" 3  E.bizt ellátások "_852), std::string("Táppénz, CSED, GYED"_852), true,
                 call("TBSZLIST")},
                {std::string(" 4  Közterhek        "_852), "Szhado", true, call("KOZTEHER")},
                {std::string(" 0  Előző menü       "_852), "", true, {}},
            },
            2);
  return After::Stay;
}

// The bank list is the transfer operation with the transfer file switched
// off for the one call.
After bank_list() {
  // UTALOS is saved, set to false for the single ATUTAL call, then restored, so item 5 and later
  // transfers see the old value.
  const bool transfers = named_flag("UTALOS", true);
  set_named_flag("UTALOS", false);
  run_operation("ATUTAL");
  set_named_flag("UTALOS", transfers);
  return After::Stay;
}

After deductions_and_transfers() {
  drop_down(3, 'V', 'V',
            {
                {std::string(" 1  Levonások jogcímenként   "_852), "", true, call_with("LEVONLIST", "levon")},
                {std::string(" 2  Nem levonható levonások  "_852), "", true, call_with("LEVONLIST", "levtlan")},
                {std::string(" 3  Érdekképviseleti tagdíj  "_852), "", true, call("SZAKSZLIST")},
                {std::string(" 4  Banki lista              "), "", true, bank_list},
                {std::string(" 5  Banki cs-átutalás bér    "_852),
                 std::string(" Csoportos átutalás állomány - Export banki terminálba, lista"_852),
                 named_flag("UTALOS", true), call("ATUTAL")},
                {std::string(" 6  Banki cs-átutalás SZÉP k "_852),
                 std::string("Csoportos átutalás állomány - Export banki terminálba, lista"_852),
                 named_flag("SZKUTAL", true), call("SZEPUTAL")},
                {std::string(" 7  Postai jegyzék           "_852), "", true, call("POSTA")},
                {std::string(" 8  Önkéntes nyugdíjpénztár  "_852), "", named_flag("VILONYP", true), call("VILLAMOS")},
                {std::string(" 0  Előző menü               "_852), "", true, {}},
            });
  return After::Stay;
}

After browse_month() {
  std::vector<std::string> choices{"Rendszeres", std::string("Kieső idők"_852)};
  if (named_flag("CKTGOSZT")) {
    // Ktg.osztás is offered only when CKTGOSZT is set and LEORAKVAN answers true, and then it is
    // choice 3.
    const auto cost_hours = ask("LEORAKVAN");
    if (cost_hours && *cost_hours) choices.push_back(std::string("Ktg.osztás"_852));
  }
  set_named_int("MFEL", 1);
  const int which = ALKERD(0, "", choices);
  if (which == 1 || which == 2) {
    select_table(which == 1 ? kPayroll : kAbsences);
    // OPARG takes the alias of the table that was just selected, so BONGESZ browses that table.
    set_named_text("OPARG", ALLOM(which == 1 ? kPayroll : kAbsences).alias);
    run_operation("BONGESZ");
  } else if (which == 3) {
    select_table(kCostHours);
    // The cost-hour table is opened only for the browse and closed after it.
    if (run_operation("NYAKTALL")) {
      set_named_text("OPARG", "leorak");
      run_operation("BONGESZ");
      run_operation("ZAKTALL");
    }
  }
  // The payroll table is left current whatever was chosen, including nothing.
  select_table(kPayroll);
  return After::Stay;
}

After browse_and_check() {
  drop_down(3, 'V', 'V',
            {
                {std::string(" 1  Böngészés  "_852), "", true, browse_month},
                {std::string(" 2  Ellenőrzés "_852), "", true, call("ELLENOR")},
                {std::string(" 0  Előző menü "_852), "", true, {}},
            });
  return After::Stay;
}

// The flat-rate settlement runs once per group of legal relations that
// has someone in it this quarter; the operation itself looks whether the
// group has anyone (OPARG: the group's relation codes).
After flat_rate_settlement() {
  // The groups are run in order A, DM, BCL, and OPARG holds the group's relation codes for each
  // ATALANY call.
  for (const char* group : {"A", "DM", "BCL"}) {
    if (!has_operation("ATALANY")) {
      run_operation("ATALANY");
      break;
    }
    set_named_text("OPARG", group);
    run_operation("ATALANY");
  }
  return After::Stay;
}

// A table that would not open leaves the clerk in the menu with the
// message of the opening; the program goes on.
After browse_flat_rate() {
  select_table(kFlatRate);
  if (run_operation("NYAKTALL")) {
    run_operation("ATALBONGESZ");
    select_table(kFlatRate);
    run_operation("ZAKTALL");
  }
  select_table(kPayroll);
  return After::Stay;
}

After flat_rate() {
  const std::string ho = named_text("HO", "01");
  // Only quarter-end months pass.
  if (ho != "03" && ho != "06" && ho != "09" && ho != "12") {
    ALU("03,06,09,12 hónapban"_852);
    return After::Stay;
  }
  // HO "06" gives stoi 6, so NEGYEDEV is 2; "12" gives 4.
  set_named_int("NEGYEDEV", std::stoi(ho) / 3);
  drop_down(3, 'V', 'V',
            {
                {std::string(" 1  Számfejtés       "_852), "", true, flat_rate_settlement},
                {std::string(" 2  Adatszolgáltatás "_852), named_text("EV", "25") + "58", true, call("A58AT")},
                {std::string(" 3  Böngészés        "_852), "", true, browse_flat_rate},
                {std::string(" 0  Előző menü "_852), "", true, {}},
            });
  return After::Stay;
}

}  // namespace

void payroll_menu() {
  select_table(kPayroll);
  // The HotKey object lives until payroll_menu returns, so it exists for the whole drop-down.
  HotKey leavers(term::fkey(5), "KILOSSZEV");
  std::vector<Item> items{
      {std::string(" 1  Bérszámfejtés          "_852), "", true, calculation},
      {std::string(" 2  Bérjegyzék             "_852), "", true, call("BJEGYLAP")},
      {std::string(" 3  Bérlapok nyomtatása    "_852), "", true, payslips},
      {std::string(" 4  Bérelemek, közteher   \x10"_852),
       std::string("Alap-,törzsbér; pótlék, egyéb juttatás; EB ellátások; közterhek"_852), true, pay_element_lists},
      {std::string(" 5  Levonások, utalások   \x10"_852), std::string("Levonások, bank, posta, nyugdíjpénztár"_852),
       true, deductions_and_transfers},
      {std::string(" 6  Böngészés, ellenőrzés \x10"_852), std::string("Többszörös elöfordulás"_852), true,
       browse_and_check},
  };
  // Item 7 exists only with VEVALL and is disabled unless CAEVES is set.
  if (named_flag("VEVALL"))
    items.push_back({std::string(" 7  Átalányadózó e.v.     \x10"_852), std::string("03,06,09,12 hónapban"_852),
                     named_flag("CAEVES"), flat_rate});
  items.push_back({std::string(" 0  Előző menü             "_852), "", true, {}});
  drop_down(2, 'B', 'J', items);
}

}  // namespace ui::tree
