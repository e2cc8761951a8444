// berctl install DIR [--force] [--feor FILE]: lays out a suite under a
// drive root. berctl init-demo DIR: a suite with the demo company.
#include <iostream>

#include "tools/command.h"
#include "tools/install/demo.h"
#include "tools/install/suite.h"

namespace {

struct Args {
  std::string root;
  std::string data_dir;
  bool force = false;
  std::string feor;
};

bool settle_data_dir(Args& a) {
  if (a.data_dir.empty()) a.data_dir = install::find_data_dir();
  if (a.data_dir.empty()) {
    std::cerr << "berctl: the installation data (data/jogcim25.csv ...) were not found; give --data DIR or set "
                 "BER_DATA\n";
    return false;
  }
  return true;
}

void print(const std::vector<std::string>& lines) {
  for (const std::string& l : lines) std::cout << "  " << l << "\n";
}

int run_install(Args& a) {
  std::vector<std::string> written;
  std::string error;
  install::SuitePaths p{a.root};
  // A complete occupation list for a suite that is already installed.
  if (!a.feor.empty() && !a.force && install::suite_exists(p)) {
    if (!install::replace_feor(p, a.feor, &written, &error)) {
      std::cerr << "berctl install: " << error << "\nNothing was changed.\n";
      return 1;
    }
    std::cout << "Occupation codes loaded:\n";
    print(written);
    return 0;
  }
  if (!settle_data_dir(a)) return 1;
  install::InstallOptions opt{a.root, a.data_dir, a.force, a.feor};
  if (!install::install_suite(opt, &written, &error)) {
    std::cerr << "berctl install: " << error << "\n";
    return 1;
  }
  std::cout << "Suite installed under " << a.root << ":\n";
  print(written);
  return 0;
}

int run_init_demo(Args& a) {
  if (!settle_data_dir(a)) return 1;
  std::vector<std::string> written;
  std::string error;
  install::InstallOptions opt{a.root, a.data_dir, a.force, ""};
  if (!install::check_demo_data(a.data_dir, &error)) {
    std::cerr << "berctl init-demo: " << error << "\nNothing was written.\n";
    return 1;
  }
  if (!install::install_suite(opt, &written, &error) || !install::init_demo(opt, &written, &error)) {
    std::cerr << "berctl init-demo: " << error << "\n";
    return 1;
  }
  std::cout << "Suite and demo company written under " << a.root << ":\n";
  print(written);
  std::cout << install::demo_start_hint(a.root);
  return 0;
}

tools::Registrar reg([](CLI::App& app) {
  static Args a;
  auto* ins = app.add_subcommand("install", "Lay out a suite (suite root, common directory, code tables) under DIR");
  ins->add_option("dir", a.root, "the drive root (BER_DRIVE)")->required();
  ins->add_flag("--force", a.force, "write the installation data of an existing suite again");
  ins->add_option("--feor", a.feor, "a complete occupation code list (code;name per line, UTF-8)");
  ins->add_option("--data", a.data_dir, "the directory of the installation data (CSV)");
  ins->callback([] { tools::exit_status = run_install(a); });

  auto* demo = app.add_subcommand("init-demo", "Install a suite under DIR with the demo company");
  demo->add_option("dir", a.root, "the drive root (BER_DRIVE)")->required();
  demo->add_flag("--force", a.force, "overwrite an existing suite's installation data and demo company");
  demo->add_option("--data", a.data_dir, "the directory of the installation data (CSV)");
  demo->callback([] { tools::exit_status = run_init_demo(a); });
});

}  // namespace
