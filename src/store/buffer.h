// The record buffer: for every field of a table (memo fields excepted) the
// run-wide named value "X" + field name. Screens edit the buffer; nothing
// reaches the table until CSERE stores it under the caller's lock.
#pragma once

#include <string_view>

#include "dbf/table.h"

namespace store {

// Declares X + field for every non-memo field (an existing value stays).
void PUBI(dbf::Table& t);
// Sets every X + field to the empty value of its field, then XHONAP := HO.
void INI(dbf::Table& t);
// Copies the current record into prefix + field.
void BEOLV(dbf::Table& t, std::string_view prefix = "X");
// Writes the buffer into the current record (the caller holds the lock,
// which reads the record afresh), commits and adds `area` to MUPD. When the
// buffer was read from this record by BEOLV, only the fields whose value
// differs from what was read are written: another workstation's change of
// the other fields meanwhile is kept. A number too large or too small for
// its field is reported on row 29 and stored as the field's nines. A field
// that refuses its value (one of another type) refuses the record: the
// fields put before it are put back, and its failure is returned.
dbf::Status CSERE(dbf::Table& t, int area);
dbf::Status CSERE();  // the current work area

// The range CSERE lets through for a numeric field: up to its integer
// nines (plus 0.9 with decimals), down to minus one nine fewer.
double field_max(int len, int dec);
double field_min(int len, int dec);

}  // namespace store
