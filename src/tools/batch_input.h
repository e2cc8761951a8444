// The CSV files berctl reads (the employee import, the time-clock input of
// the calculation): UTF-8, RFC 4180, a header of field names. One reader
// and one strict reading of a cell for both, so that a value the program
// would store differently from what the file says (a NaN, a hex or exponent
// number, a date in another format, a control character inside a text, a
// negative amount) is refused with the line and the field instead of being
// taken in some other sense.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dbf/format.h"
#include "xbase/value.h"

namespace tools {

// One record of the file and the line it begins on.
struct CsvLine {
  int number = 0;
  std::vector<std::string> cells;
};

// Splits the file's text into records (a byte-order mark skipped, blank
// lines left out). Quoted cells may hold commas, doubled quotes and line
// breaks. False with *error "line N: a quoted cell is not closed".
bool read_csv(const std::string& text, std::vector<CsvLine>* out, std::string* error);

// A cell as a message shows it: control characters as \xNN, and a long one
// cut after 40 characters with "..." (a bad cell may be a whole file).
std::string echo(std::string_view utf8);

// The value of field `f` from a cell (UTF-8), strictly:
//  - N: blank (0), or digits with an optional decimal point and digits; a
//    minus sign only when `negative_ok`; no more decimals than the field
//    has unless they are zeros; within the field's width;
//  - D: blank (the empty date) or yyyy.mm.dd, a real day;
//  - L: T, F or blank (F);
//  - C: code page 852 characters, no control characters, at most the
//    field's length (padded to it);
//  - M: like C, but line breaks (LF or CR LF) are kept and no length limit.
// Blanks around numbers, dates and logicals are ignored; a text is taken as
// written. False with *why saying what is wrong and echoing the cell.
bool strict_value(const dbf::Field& f, std::string_view utf8, bool negative_ok, xbase::Value* v,
                  std::string* why);

}  // namespace tools
