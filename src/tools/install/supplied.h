// The structures of the tables a suite is installed with that the program
// does not define itself: the suite's own tables, the return form
// descriptions, the posting template and the other supplied code tables.
// Each has the fields the program reads, in widths that hold what it writes.
#pragma once

#include <string_view>
#include <vector>

#include "dbf/format.h"

namespace install {

std::vector<dbf::Field> prgok_fields();    // program table: rights per user
std::vector<dbf::Field> param_fields();    // workstation parameters
std::vector<dbf::Field> d08m_fields();     // 08 return, employee form rows
std::vector<dbf::Field> d08a_fields();     // 08 return, main form rows
std::vector<dbf::Field> d58_fields();      // 58 return rows
std::vector<dbf::Field> fkfelad_fields();  // ledger posting template
std::vector<dbf::Field> kvszut_fields();   // tax kinds and their accounts
std::vector<dbf::Field> feor_fields();     // occupation codes
std::vector<dbf::Field> mnypoep_fields();  // pension fund names by code

// The catalogue's field list of a table stem ("eseti", "tb", "stdolg").
std::vector<dbf::Field> catalogue_fields(std::string_view stem);

// Number of user-rights columns U01.. in the program table.
inline constexpr int kUserColumns = 10;

}  // namespace install
