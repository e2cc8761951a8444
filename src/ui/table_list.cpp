/*
 * Serves a fixed table of 22 rows, where index 0 is an empty row used as the answer for any row
 * number outside 1 to 21. ALLOM returns a row by number. select_table copies that row's alias,
 * display name and key into named values, together with the row number itself, for other code to
 * read.
 */
#include "ui/table_list.h"

#include <array>

#include "ui/named_values.h"
#include "xbase/codepage.h"

namespace ui {

using namespace xbase::literals;

namespace {

const std::array<TableListRow, 22>& rows() {
  // Slots 0, 15, 16 and 17 are empty rows. Display names that contain accented letters go through
  // _852, so they are stored as code page 852 bytes like the table data.
  static const std::array<TableListRow, 22> list{{
      {},
      {"dolgozo", std::string("Dolgozó"_852), "szemszam"},
      {"rendsz", "Rendszeres", "szemszam"},
      {"eseti", "Eseti", "szemszam"},
      {"hozott", "Hozott", "szemszam"},
      {"bktgh", "Ktg.hely", "bktgh"},
      {"jogcim", std::string("Jogcím"_852), "jogcim"},
      {"levkod", std::string("Levonás"_852), "levkod"},
      {"egyseg", std::string("Egység"_852), "egyseg"},
      {"kiesok", std::string("Kiesö"_852), "szemszam"},
      {"leorak", std::string("Le.órák"_852), "szemszam"},
      {"tb", "EB", "szemszam"},
      {"idoker", std::string("Idökeret"_852), "szemszam"},
      {"jelenl", std::string("Jelenlét"_852), "szemszam"},
      {"vegzet", std::string("Végzettség"_852), "szemszam"},
      {},
      {},
      {},
      {"evcsjk", std::string("Évcsjkt"_852), "szemszam"},
      {"evzar", std::string("Évzár"_852), "szemszam"},
      {"evgyer", "Gyerek", "szemszam"},
      {"atal", std::string("Átalány.EV"_852), "szemszam"},
  }};
  return list;
}

}  // namespace

const TableListRow& ALLOM(int row) {
  // Any number outside 1 to 21, including 0 and negatives, gets row 0, whose three fields are
  // empty strings.
  if (row < 1 || row > 21) return rows()[0];
  return rows()[static_cast<std::size_t>(row)];
}

void select_table(int row) {
  const TableListRow& r = ALLOM(row);
  // ALLOMANY takes the requested number even when that row is empty or out of range, while the
  // three text values become empty.
  set_named_int("ALLOMANY", row);
  set_named_text("AKTALL", r.alias);
  set_named_text("AKTNEV", r.name);
  set_named_text("AKTIND", r.key);
}

}  // namespace ui
