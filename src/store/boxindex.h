// Building an index with the progress box on rows 27..29.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dbf/table.h"

namespace store {

// The number of full blocks the progress bar shows after `calls` progress
// reports (one per 100 records) of `total` records: INT(c*10000/n)
// percent-hundredths halved, at most 50; 0 until the first full percent.
int INDMUT(std::uint64_t calls, std::uint64_t total);

// Builds the NTX index `file` (".ntx" added) on `key` over the current table
// with the progress box titled `title`; the index becomes controlling.
// When it fails, *error (if given) says why.
dbf::Status BOXINDEX(std::string_view title, std::string_view key, const std::string& file, bool unique = false,
                     std::string* error = nullptr);

}  // namespace store
