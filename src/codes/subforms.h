// The employee screens' sub-forms: the absence periods of the month (F2 on
// the monthly record), the dependants (F6) and qualifications (F7) of the
// employee, and the free-text note (F10). Each works on the employee of the
// record buffer, XSZEMSZAM.
#pragma once

#include <string>
#include <string_view>

namespace codes {

// The absence periods of XSZEMSZAM in the month HO (kiesok<YY>): filled up
// to ten rows with blank records, browsed in a box, and every incomplete
// record (code, start or end empty) deleted afterwards; in local mode the
// table is packed. Nothing is done while the return-period mark XAH is set.
bool KIESOK();

// The dependants (evgyer<YY>) and qualifications (vegzet<YY>) of
// XSZEMSZAM; a new record gets that personal number.
bool EGYEREK();
bool VEGZETT();

// The employee's note (memo MEGJEGYZES of the employee table), edited under
// a record lock and stored on Ctrl+W; only when the employee table's
// current record is the employee XSZEMSZAM.
bool MEGJ();

// True when `path` (a directory of this machine) can be made the current
// directory; the current directory is left as it was.
bool ISDIR(const std::string& path);

}  // namespace codes
