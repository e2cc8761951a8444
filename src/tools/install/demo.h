// The demo company: register record 1 of an installed suite, its year
// directory with every table of the year, its constants, units, cost
// centres, about thirty employees showing the cases a payroll meets and
// the children of those who claim the family allowance (data/demo/*.csv).
#pragma once

#include <string>
#include <vector>

#include "tools/install/suite.h"

namespace install {

// The company tables of a year directory, created empty in the
// catalogue layout (file names without ".dbf").
std::vector<std::string> company_table_names();

// Checks the demo data (every cell fits its field) without touching a suite.
bool check_demo_data(const std::string& data_dir, std::string* error);

// Writes the demo company into the suite installed under opt.root. The
// register must be empty or already hold the demo as record 1.
bool init_demo(const InstallOptions& opt, std::vector<std::string>* written, std::string* error);

// How to start the program on the demo, for the end of `berctl init-demo`.
std::string demo_start_hint(const std::string& root);

// The composed name field NEV: family name, given names and title.
std::string compose_name(std::string_view veznev, std::string_view utonev, std::string_view elonev);

// Makes sure the workstation table holds a record for `user` whose printer
// port the start-up accepts; an existing record keeps its other settings.
bool ensure_user(const SuitePaths& p, const std::string& user, std::vector<std::string>* written,
                 std::string* error);

}  // namespace install
