// The main menu loop: the top menu and, under each of its items, the menu
// tree of the program.
//
// Every leaf of the tree starts its operation by name (ui/session.h); the
// subsystem that builds an operation registers it under that name. An
// operation that took arguments finds them in named values set just before
// the call: OPARG for the traditional single argument, the current table
// in ALLOMANY/AKTALL/AKTNEV/AKTIND (ui/table_list.h), and the others named
// below. Operations return false when they could not do their job; where
// the menu depends on that, it says so here.
//
// Tables and filters
//   NYAKTALL     opens the current table (AKTALL) under its alias, shared
//                in network mode, with its index; false (after "Más
//                matatja!  " + file name) keeps the menu where it is
//   ZAKTALL      closes the current table opened by NYAKTALL
//   ESESZUR      filters `eseti` to HONAP = HO and, when SZUREGYS is not
//                empty, `dolgozo` to that paying unit; ESESZURKI removes both
//   IKJELNYIT    opens the time-frame tables (false: not opened); IKJELZAR
//                closes them
//   IKSZUR       filters `dolgozo` to employees with a time frame (non-empty
//                IK); IKSZURKI removes the filter
//   ETNYIT, ETZAR  open and close the performance table
//   NEVKERES     seeks the employee named KERESNEV (trimmed) by HUNGORD in
//                the current filter and makes it current; false: not found
//   LEZARTHO     true when a `rendsz` record of month HO is closed (HOZAR)
//   LEORAKVAN    true when leorak<YY>.dbf exists
//   LEORAKREND   rewrites leorak<YY> in szemszam+honap order
//   Code tables reloaded after their record menu: BKTGHBE, JOGCIMBE,
//   LEVKODBE, EGYSEGBE
//
// Törzsadatok
//   FELVITEL, KERESES (on the current table: employees or a code table),
//   LISTA, SZCSERE, T1041, T1042E, BONGESZ (OPARG "hozott"), KONTIRBE,
//   VALTOZAS, NAPTARBE, KONSTBE, NYPENZBE, FEORBE
// Eseti
//   FELVITEL, KERESES (current table `eseti`, inside ESESZUR/ESESZURKI),
//   ESEJEGYZEK, ESELEZAR (sets LEZAR on the month's payments, under record
//   locks), ESEUZAR (sets UZAR likewise), BONGESZ (OPARG "eseti"), EFOIG,
//   EFOLIST (named value TOP)
// EB
//   TBFEL, TAPLIST, EGYTAP, OEPLEMEZ, BONGESZ (OPARG "tb")
// Időkeret
//   IKERET, JELENA (after NEVKERES), IKLIST, HIKLIST, IKBONGESZ (OPARG
//   "idoker" or "jelenl"), JELENLIST (named values EGYD, HALM)
// Bérelszámolás (F5: KILOSSZEV)
//   RENDSZFEL, BJEGYLAP (MENU1 tells the register, 2, from payslips, 3),
//   BERLAP1 (one employee's payslip of month HO into berlap<US>.prn, sent
//   by KINYOM to ANYOM/KEPRE/PDFBE), ABERLIST, POTLIST, TBSZLIST, KOZTEHER,
//   LEVONLIST (OPARG "levon" or "levtlan"), SZAKSZLIST, ATUTAL (UTALOS false
//   for the bank list), SZEPUTAL, POSTA, VILLAMOS, BONGESZ (OPARG "rendsz",
//   "kiesok", "leorak"), ELLENOR, ATALANY (NEGYEDEV; OPARG the group of
//   relations "A", "DM", "BCL": runs only when someone of the group with
//   EVAS "A" is employed in the quarter), A58AT (does nothing without a
//   flat-rate sole trader), ATALBONGESZ (the `atal` browse window)
// Kimutatások
//   ADATSZOLGM, BERKARTON, BETSZAB, SZABLIST, HAVISZAB, SZAPALIST, URLAP,
//   IGAZOLASM, MUGYJ (FHO; OPARG "Havi", "Negyedéves", "Éves"), LETSZAM,
//   DECLETSZ, FELTKER (OPARG "rendsz" or "eseti")
// Egyéb
//   EVVEGI, ADATSZOL2, KARBAN (the "Indexelés, karbantartás" maintenance
//   with its exclusive-use guard), NYOMI, KORALIST, HOZARKARBAN (network
//   mode: the exclusive-use guard and KARBAN(false, false, false); false
//   when refused), UJHO
#include "ui/mainmenu.h"

#include "term/screen.h"
#include "ui/menu_layout.h"
#include "ui/menu_tree.h"
#include "ui/named_values.h"
#include "ui/session.h"
#include "xbase/codepage.h"

namespace ui {

using namespace term;
using namespace xbase::literals;

namespace {

constexpr int kEnd = 8;

void draw_top_menu_frame() {
  Screen& scr = console().screen();
  const Attr a = parse_colors(named_colour("SZINM1"))[ColorSlot::Standard];
  const std::string line(94, static_cast<char>(0xCD));  // "═"
  scr.put(1, 1, line, a);
  scr.fill(2, 1, 2, 94, ' ', a);
  scr.put(3, 1, line, a);
}

void fill_top_menu() {
  std::vector<MenuRow>& rows = MTOMB();
  rows = {
      {std::string(" Törzsadatok "_852), true, std::string("Munkaügyi, költséghely, jogcímek, naptár, egységek"_852)},
      {std::string(" Eseti "), true, std::string("Hóközi kifizetések"_852)},
      {std::string(" EB "), named_flag("CTBS", true), std::string("Táppénz, GYED, CSED"_852)},
      {std::string(" Időkeret "_852), named_flag("IKRS"), std::string("Időkeret beosztás, napi jelenlét adatok"_852)},
      {std::string(" Bérelszámolás "_852), true, std::string("Bérszámfejtés, bérjegyzék, bérlap, levonások"_852)},
      {std::string(" Kimutatások "_852), true,
       std::string("Bérkarton, egyéni igazolás, bérfelosztás, havi munkaügyi jelentés"_852)},
      {std::string(" Egyéb "_852), true,
       std::string("Évvégi szja, alkalmi adatszolgáltatás, utolsó listák kezelése"_852)},
      {std::string(" Vége "_852), true, ""},
  };
}

}  // namespace

void MAINMENU() {
  for (;;) {
    draw_top_menu_frame();
    fill_top_menu();
    const int item = HMENUZ();
    saved_screen(1) = console().screen().save_all();
    set_named_int("MENU1", 1);
    set_named_int("MENU2", 1);
    switch (item) {
      case 1: tree::master_data_menu(); break;
      case 2: tree::adhoc_menu(); break;
      case 3: tree::benefits_menu(); break;
      case 4: tree::time_frame_menu(); break;
      case 5: tree::payroll_menu(); break;
      case 6: tree::reports_menu(); break;
      case 7: tree::other_menu(); break;
      default: break;
    }
    if (item == 0 || item == kEnd) return;
    console().screen().restore(saved_screen(1));
  }
}

}  // namespace ui
