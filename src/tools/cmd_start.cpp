// berctl start-bench DIR: times the table maintenance of a local start on a
// generated company (employees with a year of monthly records), table by
// table: once as the start runs it, once as the menu's full maintenance
// (every index deleted and built anew). With --suite, DIR is a drive root
// made by `berctl gen`, whose company is maintained in place.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>

#include "codes/hungord.h"
#include "dbf/table.h"
#include "dbf/workareas.h"
#include "store/create.h"
#include "store/karban.h"
#include "store/session.h"
#include "tools/command.h"
#include "xbase/functions.h"
#include "xbase/memvar.h"

namespace {

namespace fs = std::filesystem;

struct BenchArgs {
  std::string dir;
  bool suite = false;           // dir is a drive root made by `berctl gen`
  std::string company = "GEN";  // its company directory
  int employees = 10000;
  int months = 12;
};

std::unique_ptr<dbf::Table> create(const std::string& path) {
  std::string error;
  if (store::create_table(path, &error) != dbf::Status::kOk) throw std::runtime_error(error);
  dbf::Status st;
  auto t = dbf::Table::open(path, dbf::OpenOptions{false, false}, &st, &error);
  if (!t) throw std::runtime_error(error);
  return t;
}

// A write of the generator that fails ends it with the table's error.
void must(dbf::Status s, const dbf::Table& t) {
  if (s != dbf::Status::kOk) throw std::runtime_error(t.last_error());
}

std::string personal_number(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "1%011d", i);
  return buf;
}

void generate(const BenchArgs& a, const std::string& company, const std::string& common) {
  static const char* const kFamily[] = {"Kovács", "Szabó", "Tóth", "Nagy", "Horváth", "Varga", "Kiss", "Molnár"};
  static const char* const kGiven[] = {"Anna", "Béla", "Csilla", "Dénes", "Éva", "Ferenc", "Gábor", "Ildikó"};
  {
    auto t = create(company + "/dolgoz25");
    const int nev = t->field_index("NEV"), sz = t->field_index("SZEMSZAM"), fv = t->field_index("FOGVISZ");
    for (int i = 1; i <= a.employees; ++i) {
      must(t->append_blank(), *t);
      const std::string name =
          tools::from_terminal(std::string(kFamily[i % 8]) + " " + kGiven[(i / 8) % 8] + " " + std::to_string(i));
      must(t->put(nev, xbase::Value::text(name)), *t);
      must(t->put(sz, xbase::Value::text(personal_number(i))), *t);
      must(t->put(fv, xbase::Value::text("1")), *t);
      // A few leavers deleted, so that the pack has work.
      if (i % 100 == 0) must(t->delete_record(), *t);
    }
    must(t->commit(), *t);
  }
  {
    auto t = create(company + "/rendsz25");
    const int sz = t->field_index("SZEMSZAM"), ho = t->field_index("HONAP"), ab = t->field_index("ALAPBER");
    for (int m = 1; m <= a.months; ++m) {
      char month[12];
      std::snprintf(month, sizeof month, "%02d", m);
      for (int i = 1; i <= a.employees; ++i) {
        must(t->append_blank(), *t);
        must(t->put(sz, xbase::Value::text(personal_number(i))), *t);
        must(t->put(ho, xbase::Value::text(month)), *t);
        must(t->put(ab, xbase::Value::number(300000 + i)), *t);
      }
    }
    must(t->commit(), *t);
  }
  for (const char* f : {"eseti25", "bktgh25", "hozott25", "konst25", "log", "kiesok25"}) create(company + "/" + f);
  for (const char* f : {"naptar25", "jogcim25", "levkod25"}) create(common + "/" + f);
}

int run_bench(const BenchArgs& a) {
  const std::string common = a.suite ? a.dir + "/ORVANEK/BER" : a.dir + "/common";
  const std::string company = a.suite ? common + "/" + a.company + "/2025" : a.dir + "/company";
  if (!a.suite) {
    fs::remove_all(company);
    fs::remove_all(common);
    fs::create_directories(company);
    fs::create_directories(common);
  } else if (!fs::exists(company)) {
    std::cerr << "berctl start-bench: no company at " << company << "\n";
    return 1;
  }
  codes::register_functions(xbase::Functions::global());
  dbf::register_table_functions(xbase::Functions::global());
  xbase::Memvars& m = xbase::Memvars::global();
  m.set("EV", xbase::Value::text("25"));
  m.set("HALO", xbase::Value::logical(false));
  m.set("CTBS", xbase::Value::logical(false));
  store::set_dirs({company, common, company});
  store::set_quit_handler([] { throw std::runtime_error("the maintenance could not open a table"); });

  if (!a.suite) {
    auto t0 = std::chrono::steady_clock::now();
    try {
      generate(a, company, common);
    } catch (const std::exception& e) {
      std::cerr << "berctl start-bench: " << e.what() << "\n";
      return 1;
    }
    auto t1 = std::chrono::steady_clock::now();
    std::printf("generated %d employees, %d monthly records in %.2f s\n", a.employees, a.employees * a.months,
                std::chrono::duration<double>(t1 - t0).count());
  }

  for (const auto& [title, rebuild] : {std::pair{"local start (migrate, pack, indexes)", false},
                                       std::pair{"full maintenance (every index built anew)", true}}) {
    std::printf("\n%s\n%-12s %10s\n", title, "table", "seconds");
    double total = 0;
    store::set_step_timer([&](const std::string& file, double s) {
      std::printf("%-12s %10.3f\n", file.c_str(), s);
      total += s;
    });
    try {
      store::areas().set_hide_deleted(false);
      store::KARBAN(false, rebuild, true);
    } catch (const std::exception& e) {
      std::cerr << "berctl start-bench: " << e.what() << "\n";
      return 1;
    }
    store::areas().close_all();
    std::printf("%-12s %10.3f\n", "total", total);
  }
  store::set_step_timer({});
  return 0;
}

tools::Registrar reg([](CLI::App& app) {
  static BenchArgs a;
  auto* cmd = app.add_subcommand("start-bench", "Time the start's table maintenance on a generated company");
  cmd->add_option("dir", a.dir, "a scratch directory (its company/ and common/ are replaced)")->required();
  cmd->add_flag("--suite", a.suite, "DIR is a drive root generated by `berctl gen`: time its company as it is");
  cmd->add_option("--company", a.company, "the company directory of --suite")->capture_default_str();
  cmd->add_option("--employees", a.employees, "employees to generate")->capture_default_str();
  cmd->add_option("--months", a.months, "monthly records per employee")->capture_default_str();
  cmd->callback([] { tools::exit_status = run_bench(a); });
});

}  // namespace
