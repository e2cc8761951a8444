// The code tables in memory: the fixed code lists that entry screens offer
// as pick lists and that validate input, the legal-relation table, the
// attendance vocabularies, and the lists loaded from the code tables on
// disk. Every entry is text in code page 852: the code, padded, then " - "
// and the meaning; a blank code stands for no value.
//
// The F1 dispatcher reads the registry through this header:
//   - `has_picker(field)` tells whether an input field has a pick list (the
//     field is in the comma-separated lower-case list `TOMBOS`, kept also as
//     the run-wide named value of that name);
//   - `list_for_field(field)` names the list that serves it ("K" + field,
//     or one of the shared lists, e.g. BESJC -> KJOGCIM, FKSZAM -> KBKTGH);
//   - `list(name)` gives the entries, `pick_value(entry, width)` what the
//     field receives when the clerk picks an entry.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace codes {

using Entries = std::vector<std::string>;

// What a look-up returns for a code that is not in the list.
inline constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

// The entries of the list `name` (case ignored), nullptr when no list has
// that name (yet).
const Entries* list(std::string_view name);
// Creates or replaces a list.
void set_list(std::string_view name, Entries entries);
// The position (from 0) of the first entry that begins with `code`;
// kNotFound when none does or the list does not exist. An empty code is
// never found.
std::size_t find(std::string_view name, std::string_view code);
// Entry `i` of a list, "" when the list or the position does not exist.
std::string_view entry(std::string_view name, std::size_t i);
// What a field `width` characters wide receives from an entry: its first
// characters, padded with blanks; a blank code gives a blank field.
std::string pick_value(std::string_view entry, std::size_t width);

// The picker registry.
std::string_view TOMBOS();
// Appends "name," to the registry (the unit and trade lists, which exist
// only for companies that keep those tables).
void add_picker(std::string_view field);
bool has_picker(std::string_view field);
// The list serving a field, upper case; "" for a field without a list.
std::string list_for_field(std::string_view field);

// The legal relations: the picker entry, the charge flags, and the insured-
// and insurance-relation codes a new employee of the relation starts with.
struct FogviszRow {
  std::string_view entry;
  int flags[5];  // [0] social contribution tax and EKHO, [1] pension,
                 // [2] in-kind health, [3] cash health, [4] always 0
  std::string_view fvisz;
  std::string_view bvisz;
  int tbj;  // social-security contribution applies
};
std::span<const FogviszRow> fogvisz();
// The row of a relation code (the entry's first character); nullptr when
// none has it.
const FogviszRow* fogvisz_row(std::string_view code);

// Attendance vocabularies of the monthly entry.
struct DayCount {
  std::string_view label, day_field, hour_field, letter;
};
struct HourCount {
  std::string_view label, hour_field, letter;
};
struct AttendanceCode {
  std::string_view entry, hour_field, rate_constant;
};
std::span<const DayCount> knapido();
std::span<const HourCount> koraido();
std::span<const AttendanceCode> kjelk();
// The codes that carry hours, derived from KJELK: code letter (blank for
// worked hours), the hour field and the rate constant.
struct HourCode {
  char code;
  std::string_view hour_field, rate_constant;
};
const std::vector<HourCode>& jln();

// Saved-list names: code, name, and whether it can be printed again.
struct ReportName {
  std::string_view code, name;
  bool reprint;
};
std::span<const ReportName> stnames();
// Day names, Monday first: short words and two-character forms.
std::span<const std::string_view> day_names(bool two_char);
// Banknote and coin denominations, largest first.
std::span<const int> denominations();

// The calendar of the year by month (0 = January).
struct MonthDays {
  int ossznap = 0, havinap = 0, fizunn = 0;
};
const std::vector<MonthDays>& calendar_months();

// Builds every fixed list, the code sets and the derived arrays, and reads
// the calendar (`naptar<YY>` in the common directory) and the holidays of
// the payroll month `HO` into FUNDAT1 and FUNDAT2. Reads AEVES, ELEV, MUEV.
// False (with the message shown) when the calendar would not open; the
// fixed lists are built all the same.
bool TOMBOK();

}  // namespace codes
