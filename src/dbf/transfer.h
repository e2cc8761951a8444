// Moving records between tables and out to text: COPY STRUCTURE, COPY TO,
// APPEND FROM and the SDF and DELIMITED text exports.
//
// Scope as xBase has it: the visible records (filter, hidden deleted
// records) of the source in its controlling order, from the top, or from
// the current record while a WHILE condition holds; a FOR condition picks
// among them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dbf/table.h"

namespace dbf {

struct TransferOptions {
  std::vector<std::string> fields;  // empty: every field
  std::string for_condition;        // empty: every record
  std::string while_condition;      // empty: to the end, from the top
  Progress progress;                // every 100 records
};

struct TransferResult {
  std::uint32_t records = 0;
  // Numbers that did not fit their field and were stored as its nines.
  std::uint32_t clamped = 0;
};

// A new empty table with the structure of `src` (only `fields`, in that
// order, when given).
Status copy_structure(Table& src, const std::string& dest, const std::vector<std::string>& fields,
                      std::string* error);

// A new table with the chosen fields and records of `src`. Deleted marks
// are copied with the records.
Status copy_to(Table& src, const std::string& dest, const TransferOptions& opt, TransferResult* result,
               std::string* error);

// Appends the records of the table `source` to `dest`. Fields are matched by
// name; a text is cut or padded; a value of another type is converted (a
// number to its text, a text to the number it begins with, a date to
// yyyymmdd and back, a logical to T/F); a number that does not fit its
// field is stored as the field's nines and counted in result->clamped. The
// conditions are evaluated on the source's records.
Status append_from(Table& dest, const std::string& source, const TransferOptions& opt, TransferResult* result,
                   std::string* error);

enum class TextFormat {
  kSdf,        // fixed width: every field as stored, CR LF after each record
  kDelimited,  // texts trimmed in double quotes, numbers trimmed, dates
               // yyyymmdd, logicals T/F, commas between, CR LF after each
};

// Writes the records as text, ending with 0x1A. Memo fields are left out.
Status export_text(Table& src, const std::string& dest, TextFormat format, const TransferOptions& opt,
                   TransferResult* result, std::string* error);

}  // namespace dbf
