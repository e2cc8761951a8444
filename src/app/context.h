// The run context: the run-wide named values the start-up owns. Each
// function sets one group of them in xbase::Memvars::global(); the start-up
// calls them in its order and every later operation reads them by name.
#pragma once

#include <string>
#include <string_view>

#include "dbf/table.h"

namespace app {

// MUEV, EV, ELEV, EE, MYE, YEK, KEV, VERZIO (HO is chosen on the start screen).
void set_year_values();
// MXS, MXO, SORP, OSZP, SH, BPO, BLO1, BLO2, PKS, LKS, KPOTMAX, KLEVMAX.
void set_geometry();
// The picture masks P2 ... PBSZ16.
void set_picture_masks();
// The feature switches with their values at start.
void set_feature_switches();
// The messages and the run-wide working values with their initial values
// (KDATE today, WHO, URESDAT, NL, MATATSZ, MATATJA, MUPD, UJINDEX, GOND,
// JOGSZ, VANKIF, POST, the code-table codes, MENU0 ...).
void set_run_values();
// The printer control strings, DUPLEXKI/DUPLEXBE and LPORT from XNYPORT and
// XNYVEZER; false for a port the program does not know.
bool set_printer(std::string_view port, std::string_view language);

// The company values C... from the current record of the company register.
// False when a field of the record could not be read (the table's
// last_error() says why): the start must not go on with that company.
bool set_company_values(dbf::Table& berceg);
// CTBTORZS from the register's TBTORZS: every "-" removed; at most 7
// characters become 4 blanks + the value right-aligned in 7 + 3 blanks.
std::string tb_registration(std::string_view tbtorzs);

}  // namespace app
