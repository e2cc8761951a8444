// The start screen: processing date, clerk and payroll month; then the
// run's usage-log record and the crash marker.
#pragma once

#include <string>

namespace app {

// The month proposed for the run from the monthly table: the highest month
// that has a record, and the months that still have unclosed records
// ("03,04,"). Empty month when the table has no record.
struct MonthProposal {
  std::string month;
  std::string unclosed;
  int unclosed_count = 0;
  bool opened = true;  // false: the table would not open
  std::string error;   // not empty: the table could not be read through
};
MonthProposal propose_month(const std::string& rendsz_path);

// The newest version named on the downloaded home page (letolt.html),
// empty when there is none; `html` is the page's bytes (UTF-8).
std::string newest_version(const std::string& html);

// Whether a typed month is one of "01".."12".
bool valid_month(const std::string& ho);

// Sets KDATE, WHO, HO and GOND, opens the run's usage-log record and sets
// the crash marker. Ends the program (store::ProgramEnd) where the start
// cannot go on.
void KEZDKEP();

}  // namespace app
