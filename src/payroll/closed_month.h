// Whether the payroll month already has closed records: calculating in a
// closed month changes what was reported and posted from it.
#pragma once

#include <string_view>

namespace payroll {

// True when a record of the monthly table (alias rendsz) of month `honap`
// carries the closing mark HOZAR. The table's position is kept. A record
// that cannot be read is shown as the table's error and counts as closed.
bool month_has_closed_record(std::string_view honap);

// Registers LEZARTHO: the same for the payroll month HO.
void register_closed_month_operation();

}  // namespace payroll
