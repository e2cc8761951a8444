// Reviewable installation data: UTF-8 CSV files with a header line of field
// names. Cells are converted to code page 852 here, so a character the code
// page lacks is refused with the file and line that hold it.
#pragma once

#include <string>
#include <vector>

namespace install {

struct CsvRow {
  int line = 0;                    // line number in the file, for messages
  std::vector<std::string> cells;  // code page 852
};

struct CsvFile {
  std::string path;
  std::vector<std::string> header;  // upper case
  std::vector<CsvRow> rows;

  // The column of a header name, -1 when absent.
  int column(std::string_view name) const;
  // The cell of `name` in `row`, "" when the column is absent or short.
  const std::string& cell(const CsvRow& row, std::string_view name) const;
};

// Splits one CSV line: comma separated, a cell may be quoted with "" and a
// doubled quote inside stands for one. false when a quote is left open.
bool split_csv_line(std::string_view line, std::vector<std::string>* cells);

// Reads `path`. Empty lines are skipped. false with *error naming the file
// and line when the file cannot be read, a line is malformed, has more cells
// than the header, or holds a character code page 852 lacks.
bool read_csv(const std::string& path, CsvFile* out, std::string* error);

}  // namespace install
