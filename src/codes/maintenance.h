// The full-screen maintenance browses of the code tables: the posting table
// of the 08 return's rows, the pension funds, the occupation codes, and the
// two company tables of the 08 return (vocational training allowance and
// other obligations).
#pragma once

#include <string>

namespace dbf {
class Table;
}

namespace codes {

// kontir<YY> (common directory) made again from d<YY>08a. With
// `keep_accounts` the old table is first copied to rontir<YY> and every
// new row takes JEL, FKSZAM and ELLENSZLA from the old row of the same
// MSOR + DO. Done only while nobody else has the table open: the new table
// is written under a name of this process and renamed over the old one, so
// no workstation ever sees it half written. False (with the message shown)
// when the table is in use or could not be made; the old table is then as
// it was.
bool rebuild_kontir(bool keep_accounts);

// The posting table screen: rebuild choices, list, or the browse in which
// the posting mark and the accounts are corrected in place.
bool KONTIRBE();

// The pension funds (mnypenz, common) and the occupation codes (feor11 in
// code order, common) in full-screen browses with every column editable.
bool NYPENZBE();
bool FEORBE();

// szkhjc<YY> and telrep<YY> (company) by month and cost centre. On leaving,
// records without a month are deleted, a month other than 01..12 is
// reported, and in local mode the table is packed.
bool SZKSZHK();
bool TELREPBE();

// The clean-up on leaving SZKSZHK and TELREPBE, on the table `t` (the
// current table of the run's work areas). False when the table failed to
// be read or written (its error shown): the clean-up stops there.
bool clean_up_months(dbf::Table& t);

// Registers KONTIRBE, NYPENZBE, FEORBE, SZKSZHK, TELREPBE and the employee
// sub-forms KIESOK, EGYEREK, VEGZETT, MEGJ.
void register_maintenance_operations();

}  // namespace codes
