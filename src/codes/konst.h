// The company constants (konst<YY>, one record; the calculation reads them
// as the named values "K" + field name) and their screen.
#pragma once

#include "dbf/table.h"

namespace codes {

// Every field of the current record becomes the named value "K" + field.
// False (the table's error shown) when a field cannot be read.
bool read_constants(dbf::Table& t);
// The whole record written from those named values under one record lock
// (5 seconds). When the lock cannot be had, "Más matat itt!" is shown, the
// record stays as it was and the named values are read back from it;
// false then. A write the table refuses is shown with its error, and the
// named values are read back likewise. `t` must be the current table of
// the run's work areas.
bool write_constants(dbf::Table& t);

// The constants screen: the statutory figures shown, the company's rates
// and options edited, confirmed and stored. False when the table would not
// open or the record could not be stored.
bool KONSTBE();

// Registers KONSTBE (and the calendar screen as it comes) as operations.
void register_constant_operations();

}  // namespace codes
