// berctl gen DIR --employees N [--months M] [--seed S]: a generated company
// for benchmarks and load tests.
#include <iostream>

#include "tools/command.h"
#include "tools/install/gen.h"
#include "tools/install/suite.h"

namespace {

int run_gen(install::GenOptions& opt) {
  if (opt.data_dir.empty()) opt.data_dir = install::find_data_dir();
  if (opt.data_dir.empty()) {
    std::cerr << "berctl gen: the installation data were not found; give --data DIR or set BER_DATA\n";
    return 1;
  }
  install::GenResult r;
  std::vector<std::string> written;
  std::string error;
  if (!install::generate_company(opt, &r, &written, &error)) {
    std::cerr << "berctl gen: " << error << "\n";
    return 1;
  }
  for (const std::string& l : written) std::cout << "  " << l << "\n";
  char where[8];
  std::snprintf(where, sizeof where, "%03u01", r.register_record % 1000);
  std::cout << "Company " << opt.konyvtar << " is register record " << r.register_record << ": ber " << where
            << " 2025\n";
  return 0;
}

tools::Registrar reg([](CLI::App& app) {
  static install::GenOptions opt;
  auto* cmd = app.add_subcommand("gen", "Generate a company of N employees with M months of payroll records");
  cmd->add_option("dir", opt.root, "the drive root (a suite is installed there when missing)")->required();
  cmd->add_option("--employees", opt.employees, "number of employees")->required();
  cmd->add_option("--months", opt.months, "months of monthly records, 1..12")->default_val(12);
  cmd->add_option("--seed", opt.seed, "seed; the same seed gives the same company")->default_val(1);
  cmd->add_option("--company", opt.konyvtar, "company directory name")->default_val("GEN");
  cmd->add_option("--data", opt.data_dir, "the directory of the installation data (CSV)");
  cmd->callback([] { tools::exit_status = run_gen(opt); });
});

}  // namespace
