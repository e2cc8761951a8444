// The personal-number change: every record of an employee in the
// per-employee tables moves from the old number to the new one.
#pragma once

#include <string>

namespace store {

// Replaces SZEMSZAM `from` by `to` in the employee, monthly, intra-month,
// brought-income tables and, where they exist, in the others the change has
// always covered; the tables are opened exclusively one after the other.
// Nothing checks that `to` is free: two employees merge under one number.
// False when a table would not open or a record of it could not be read
// or written (its message shown); the change stops at that table.
bool change_personal_number(const std::string& from, const std::string& to);

// The menu's "Sz. szám cseréje": the exclusive-use guard, the two numbers
// asked on row 29, "Folytatja:", the change, and the indexes rebuilt.
bool SZCSERE();

}  // namespace store
