// The public-holiday test and the banking-day count, used by the calendar
// popup, the payment dates and (through the expression compiler) reports.
#pragma once

#include <cstdint>

namespace codes {

// Easter Sunday of a year of the holiday table (1991-2030); 0 outside it.
std::int32_t easter_sunday(int year);

// True when the day is a public holiday or a Sunday. Good Friday and Easter
// and Whit Monday are known only for the years of the Easter table; outside
// it only the fixed dates and Sundays count. The empty date is no holiday.
bool UNNEP(std::int32_t day);

// n plus the Saturdays and holidays met while counting n days from `day`
// (the count reaches further by every day skipped).
double BANKNAP(std::int32_t day, long n);

}  // namespace codes
