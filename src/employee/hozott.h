// The brought-forward data sheet (hozott<YY>, alias hozott): the amounts of
// the certificate a new employee brings from the former employer, on three
// pages of the record dialogues, with the running totals the certificate's
// rows imply. And the box of leave, sick leave and overtime taken in the
// earlier months of the year (F8 on the employee's page 2).
#pragma once

#include <string>
#include <string_view>

#include "dbf/table.h"

namespace employee {

// The running totals after field `field` (without the X) of the sheet was
// left, on the record buffer:
//  - rows 02, 03, 06-12, 18, 20, 21: column D := B - C; after row 21,
//    H22D := the D columns of rows 01-07 and 18-21;
//  - rows 165, 173, 175: leaving C sets D := ROUND(B * KSZJASZ / 100, 0);
//    after any field of row 175, row 176 (B-E) := rows 165 + 167 + 173 +
//    175 per column and H67E := H176E;
//  - after column D of J12: J13 := the sums of J01-J12 per column.
void hozott_totals(std::string_view field);

// HNCSK must be blank when H612B, H612C and HJ13C are all 0, and "I" or "N"
// otherwise.
bool hozott_hncsk_valid();

// HOZBE: the brought-forward sheet of the employee in the buffer (XSZEMSZAM,
// XNEV): entry when there is none, else its search; the employee subject and
// buffer are restored afterwards. False (after "Más matatja!  " + path)
// when the table cannot be opened.
bool HOZBE();

// Leave, sick leave and overtime of `szemszam` in the monthly records of
// the months before `month` ("01".."12").
struct EarlierMonths {
  double leave_days = 0, leave_hours = 0;
  double sick_days = 0, sick_hours = 0;
  double overtime_hours = 0;
  // The table could not be read to the end (its last_error() says why):
  // the sums are of the records read.
  bool unreadable = false;
};
EarlierMonths earlier_months(dbf::Table& rendsz, std::string_view szemszam, std::string_view month);

// The F8 box for the employee in the buffer; says so when the monthly
// table is missing.
void KIVETTSZAB();

// Registers the brought-forward subject (table row 4) and HOZBE,
// KIVETTSZAB.
void register_hozott();

}  // namespace employee
