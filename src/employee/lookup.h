// DOLGKERES: the employee lookup of the payroll, brought-forward, benefit
// and intra-month screens, from the name and personal-number fields of
// their header.
#pragma once

#include <string_view>

namespace employee {

// Which screen asks: the payroll, brought-forward and benefit screens take
// only employees whose relationship is in FOFOGL; the intra-month payments
// take anybody but ask about regular employees.
enum class LookupFor { kPayroll, kBroughtForward, kBenefit, kAdHoc };

// Finds the employee in the employee table (alias dolgozo), which is left
// on that record, and returns true when the screen goes on with it.
//  - both fields empty: the next employee after the current one who has not
//    left (JMVVEG before the first day of the payroll month, or ELK "E");
//    then "Számfejtés" / "Következő dolgozó" / "Vissza a menühöz", and
//    "Következő dolgozó" looks for the next one;
//  - a personal number: that employee; otherwise a name: the first whose
//    name begins with it (collation order, case-insensitive);
//  - a leaver found by name or number: "Kilépett! " and the same question;
//  - nobody: "Nincs ilyen dolgozó !" ("Nincs több dolgozó !" for the next
//    one) and false, so that the screen starts over.
// The intra-month screen asks about an employee paid through the payroll
// (MVISZ + TVALLF + "K") for a reason before it goes on. The calling screen
// shows what it needs of the employee found (name, personal number, wage)
// and takes the defaults of its record from it.
bool DOLGKERES(std::string_view name, std::string_view szemszam, LookupFor screen);

// Whether the employee of the current record of dolgozo has left before
// the payroll month (MUEV, HO).
bool has_left();

}  // namespace employee
