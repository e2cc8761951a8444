// Writing a new table record by record, with values given by field name:
// the installation data (CSV cells), the demo company and generated
// companies all go through it. Every failure names the table and field.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dbf/table.h"
#include "tools/install/csv.h"

namespace install {

// The value of field `f` from CSV text (code page 852): C as is; N a
// number (blank = 0); D as yyyy-mm-dd or yyyymmdd (blank = empty date); L
// T/F, I/N, Y (blank = false). false with *why when the text does not fit.
bool text_to_value(const dbf::Field& f, std::string_view text, xbase::Value* v, std::string* why);

class TableWriter {
 public:
  // Creates (replacing) the table and opens it exclusively.
  static std::unique_ptr<TableWriter> create(const std::string& path, std::vector<dbf::Field> fields,
                                             std::string* error);
  // Opens an existing table exclusively to add records.
  static std::unique_ptr<TableWriter> open(const std::string& path, std::string* error);

  // A new blank record becomes current.
  bool append(std::string* error);
  // Sets a field of the current record; false when the table has no such
  // field or the value does not fit its type.
  bool set(std::string_view field, const xbase::Value& v, std::string* error);
  bool set_text(std::string_view field, std::string_view cp852, std::string* error) {
    return set(field, xbase::Value::text(cp852), error);
  }
  bool set_number(std::string_view field, double n, std::string* error) {
    return set(field, xbase::Value::number(n), error);
  }
  // Appends one CSV row: every column must name a field of the table.
  bool append_row(const CsvFile& csv, const CsvRow& row, std::string* error);
  // Appends every row of the file.
  bool append_all(const CsvFile& csv, std::string* error);
  // Writes the last record and closes the table.
  bool finish(std::string* error);

  dbf::Table& table() { return *table_; }

 private:
  std::unique_ptr<dbf::Table> table_;
};

}  // namespace install
