// The record pages of the code tables in the generic entry and search
// dialogues (store/dialogue.h): cost centres (table-list row 5), pay titles
// (6), deduction codes (7) and paying units (8), with the checks their
// fields must pass.
#pragma once

#include <string>
#include <string_view>

#include "dbf/table.h"
#include "store/dialogue.h"

namespace codes {

// The uniqueness of a code-table key typed into `field` of table `t`:
// during a search anything goes; an empty key is refused unless
// `optional`; otherwise a record of another number than `own_record` (the
// record being modified; 0 for a new one) with that key refuses it with
// "Ez már volt. Nem lehet újra felvinni!". The table keeps its record.
bool IDXJO(dbf::Table& t, std::string_view field, std::string_view key, bool optional, store::Mode mode,
           std::uint32_t own_record);
// The same for the table of the running dialogue (the current table-list
// row's alias and key field, the dialogue's mode, the record shown).
bool IDXJO(std::string_view key, bool optional = false);

// The return-row test of the pay-title fields ASZO1 (`which` 1), ASZO2 (2)
// and ASZO3 (3) against the 08-return row list KASZO. On acceptance
// *row_text gets the row's text (characters 11 .. 74 of its entry; empty
// for an empty ASZO2 / ASZO3).
bool return_row_ok(int which, std::string_view value, std::string_view aszo1, std::string* row_text);

// The calculation method KEZ that the kind JELL of a pay title admits.
bool calculation_method_ok(std::string_view jell, std::string_view kez);

// NTAK "I" only for the return rows of the mothers' exemptions (NETAKS1
// for ASZO1 / ASZO2, NETAKS3 for ASZO3); blank always.
bool ntak_ok(std::string_view ntak, std::string_view aszo1, std::string_view aszo2, std::string_view aszo3);

// The text beside a deduction code: "33 %      " for 1-3, "50 %      " for
// 4-6, "utalás    " for 8, "kontírozás" for 10, ten blanks otherwise.
std::string deduction_side_text(std::string_view levkod);

// Is `value` the code of an entry of the code list `list`?
bool in_code_list(std::string_view list, std::string_view value);

// The pages: the texts and fields of each table's one page.
void cost_centre_page(store::PageContext& p);
void pay_title_page(store::PageContext& p);
void deduction_page(store::PageContext& p);
void paying_unit_page(store::PageContext& p);

// Registers the four subjects with the dialogue engine.
void register_code_pages();

}  // namespace codes
