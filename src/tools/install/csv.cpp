#include "tools/install/csv.h"

#include <fstream>
#include <sstream>

#include "xbase/codepage.h"
#include "xbase/strings.h"

namespace install {

int CsvFile::column(std::string_view name) const {
  for (std::size_t i = 0; i < header.size(); ++i)
    if (header[i] == name) return static_cast<int>(i);
  return -1;
}

const std::string& CsvFile::cell(const CsvRow& row, std::string_view name) const {
  static const std::string empty;
  int c = column(name);
  if (c < 0 || static_cast<std::size_t>(c) >= row.cells.size()) return empty;
  return row.cells[static_cast<std::size_t>(c)];
}

bool split_csv_line(std::string_view line, std::vector<std::string>* cells) {
  cells->clear();
  std::string cur;
  bool quoted = false, was_quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (quoted) {
      if (c == '"') {
        if (i + 1 < line.size() && line[i + 1] == '"') {
          cur += '"';
          ++i;
        } else {
          quoted = false;
        }
      } else {
        cur += c;
      }
    } else if (c == '"' && cur.empty() && !was_quoted) {
      quoted = was_quoted = true;
    } else if (c == ',') {
      cells->push_back(std::move(cur));
      cur.clear();
      was_quoted = false;
    } else {
      cur += c;
    }
  }
  if (quoted) return false;
  cells->push_back(std::move(cur));
  return true;
}

bool read_csv(const std::string& path, CsvFile* out, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = path + ": cannot be read";
    return false;
  }
  out->path = path;
  out->header.clear();
  out->rows.clear();
  std::string line;
  int n = 0;
  std::vector<std::string> cells;
  while (std::getline(in, line)) {
    ++n;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (n == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);  // byte-order mark
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    if (!split_csv_line(line, &cells)) {
      *error = path + ":" + std::to_string(n) + ": a quoted cell is not closed";
      return false;
    }
    if (out->header.empty()) {
      for (auto& c : cells) out->header.push_back(xbase::upper(xbase::alltrim(c)));
      continue;
    }
    if (cells.size() > out->header.size()) {
      *error = path + ":" + std::to_string(n) + ": " + std::to_string(cells.size()) + " cells, the header names " +
               std::to_string(out->header.size());
      return false;
    }
    CsvRow row;
    row.line = n;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      bool lossless = true;
      std::string text = xbase::utf8_to_cp852(cells[i], &lossless);
      if (!lossless) {
        *error = path + ":" + std::to_string(n) + ": column " + out->header[i] +
                 ": a character that code page 852 lacks (or bytes that are not UTF-8): " + cells[i];
        return false;
      }
      row.cells.push_back(std::move(text));
    }
    out->rows.push_back(std::move(row));
  }
  if (out->header.empty()) {
    *error = path + ": no header line";
    return false;
  }
  return true;
}

}  // namespace install
