// The saved settings rogan<YY>.dbm in the common directory: MEMLNO, MEM1E
// and MEMTSZ, kept as a one-record table with one field each.
#pragma once

#include <string>

namespace app {

// The defaults: one blank, one blank, 11 blanks.
void set_setting_defaults();
// Copies last year's file when this year's is missing, then loads this
// year's values over the defaults. `dir` is the common directory here.
void load_settings(const std::string& dir);
// Writes the three values (the calendar screen saves them). False, with the
// reason shown, when the file cannot be written.
bool save_settings(const std::string& dir);

}  // namespace app
