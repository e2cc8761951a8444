// The current table of the table list (ALLOMANY/AKTALL) opened for the
// record menus and browses: NYAKTALL opens it, ZAKTALL closes it again.
#pragma once

#include <string>
#include <string_view>

namespace codes {

// The file of table-list alias `alias`: the common directory for the code
// tables every company shares (pay titles, deduction codes), the company
// directory otherwise; alias + the year's two digits.
std::string aktall_path(std::string_view alias);

// Makes the table AKTALL current in the run's work areas: the one open
// under that alias, or its file opened (shared in network mode) with the
// index of the same name when there is one. False after "Más matatja!  " +
// file name when it would not open.
bool NYAKTALL();
// Closes what NYAKTALL opened (a table the run had open already stays) and
// makes the work area current that was current before.
void ZAKTALL();

void register_aktall_operations();

}  // namespace codes
