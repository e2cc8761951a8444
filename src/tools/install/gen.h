// Generated companies for benchmarks and load tests: a company of N
// employees with M months of monthly payroll records and some intra-month
// payments. The records are filled plausibly field by field, not
// calculated. The same seed gives the same tables, byte for byte apart
// from the header's last-update date.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/install/suite.h"

namespace install {

struct GenOptions {
  std::string root;
  std::string data_dir;
  std::string konyvtar = "GEN";  // company directory under the common directory
  int employees = 100;
  int months = 12;
  std::uint64_t seed = 1;
};

struct GenResult {
  std::uint32_t register_record = 0;  // the company's record in the register
  std::uint64_t employees = 0, monthly = 0, intra_month = 0;
};

// Installs a suite under opt.root when none is there, then writes the
// company (appending it to the register, or reusing its record when the
// register already names the directory). The company's year tables are
// written afresh.
bool generate_company(const GenOptions& opt, GenResult* result, std::vector<std::string>* written,
                      std::string* error);

}  // namespace install
