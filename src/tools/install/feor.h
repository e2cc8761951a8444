// The occupation code list (FEOR-08) a user supplies: one code per line,
// four digits, a separator (";", "," or a tab) and the name; an optional
// header line first. Names longer than one field continue in the second.
#pragma once

#include <string>
#include <vector>

#include "tools/install/csv.h"

namespace install {

struct FeorEntry {
  std::string code;  // four digits
  std::string name;  // code page 852
};

// Reads and checks the whole file. false with *error naming the file and
// the first bad line (bad code, missing name, duplicate code, a character
// code page 852 lacks, a name too long for the table).
bool read_feor_list(const std::string& path, std::vector<FeorEntry>* out, std::string* error);

// Our own list (data/feor11.csv, columns FEOR and MUNKAKOR) as entries.
bool feor_from_csv(const CsvFile& csv, std::vector<FeorEntry>* out, std::string* error);

// Writes the occupation table at `path`.
bool write_feor_table(const std::string& path, const std::vector<FeorEntry>& list, std::string* error);

}  // namespace install
