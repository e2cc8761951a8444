// The code lists loaded from the code tables on disk: pay titles, deduction
// codes, cost centres, paying units and trades. Each loader runs at start
// and again after its table was edited (the reload operations of the
// record menu).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "xbase/value.h"

namespace codes {

// A column of a loaded table, one value per record in code order (the
// pay-title columns "J" + field name, JVALA, JVPOT, LEVPR, JPPAR); nullptr
// when not loaded.
const std::vector<xbase::Value>* column(std::string_view name);

// Each loader uses the table when it is open under its alias (JOGCIMBE and
// LEVKODBE then close it, as the start expects), otherwise opens it shared
// in a free work area and closes it again. False (with the message shown)
// when the table would not open; the lists keep what they had.
bool JOGCIMBE();   // jogcim<YY>, common: KJOGCIM, the J columns, PSP codes, EFOJC
bool LEVKODBE();   // levkod<YY>, common: KLEVKOD, LEVPR, JPPAR, POST
bool BKTGHBE();    // bktgh<YY>, company: KBKTGH
bool EGYSEGBE();   // egyseg<YY>, company: KEGYSEG, VANKIF
bool SZAKMABE();   // szakma<YY>, company: KSZAK

// The 08-return row list KASZO from d<YY>08m and d<YY>08a (common
// directory), and the posting table kontir<YY> made from d<YY>08a when it
// is missing: written under a name of this process and then linked into
// place, so that a workstation never sees it half written and two
// workstations making it at once do not overwrite each other. False (with
// the message) when a description table would not open.
bool ASZOBE();

// Writes the posting table made from d<YY>08a (the rows with a posting
// mark, fields MSOR ... CSOP) as the new file `path`. False with the reason
// in *error (the open failure message when d<YY>08a would not open).
bool write_kontir(const std::string& path, std::string* error);
// A work file of this process in the common directory: `stem` + year + "_"
// + process id + ".dbf", so that two workstations never share one.
std::string kontir_work_file(std::string_view stem);

// Writes the legal-relation table into this workstation's fogvisz print
// file; false when it could not be written.
bool KIFOGVISZ();

// The list `name` with one entry per record of the table at `path` (".dbf"
// added): per record, for each of the given field numbers (from 1), the
// field's text (a number as 7 characters, a date in the date format)
// followed by two blanks. A field number the table does not have adds
// nothing. False (with the message) when the table would not open.
bool TOMBBE(const std::string& path, std::string_view name, const std::vector<int>& fields);

// Where this workstation writes a code-list print file (`stem` e.g.
// "jclist"): in the common directory, named with the workstation's user
// code so that two workstations never write the same file.
std::string print_file(std::string_view stem);

// Registers the reload operations BKTGHBE, JOGCIMBE, LEVKODBE, EGYSEGBE,
// the constants screen KONSTBE, and the maintenance screens and employee
// sub-forms (codes/maintenance.h), and the record pages of the code tables
// in the entry and search dialogues (codes/code_pages.h).
void register_operations();

}  // namespace codes
