// berctl employees import against other writers and against being killed:
// two workstations importing different columns of the same employees at
// once keep both changes (or one is refused, saying so), an import beside a
// calculation keeps the calculated marks, and an import killed at any write
// leaves the table, after the next command, as it was or as the whole file
// makes it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "codes/hungord.h"
#include "common/run_command.h"
#include "dbf/table.h"
#include "xbase/functions.h"
#include "xbase/strings.h"

namespace {

namespace fs = std::filesystem;
using testing_support::run_command;

std::string berctl() { return std::string(BER_BINARY_DIR) + "/berctl"; }

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class ImportSafety : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    codes::register_functions(xbase::Functions::global());  // HUNGORD() of the name index
    std::string tmpl = (fs::temp_directory_path() / "import-safety-XXXXXX").string();
    demo_ = mkdtemp(tmpl.data());
    const auto r = run_command(berctl() + " init-demo " + demo_);
    ASSERT_EQ(r.status, 0) << r.out;
  }
  static void TearDownTestSuite() { fs::remove_all(demo_); }

  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "import-safety-case-XXXXXX").string();
    work_ = mkdtemp(tmpl.data());
    fresh_drive();
  }
  void TearDown() override { fs::remove_all(work_); }

  void fresh_drive() {
    fs::remove_all(drive());
    fs::copy(demo_, drive(), fs::copy_options::recursive);
  }
  std::string drive() const { return work_ + "/drive"; }
  std::string year_dir() const { return drive() + "/ORVANEK/BER/DEMO/2025"; }

  // The company register names drive N, mapped to the suite's drive: the
  // tables are opened shared, as on a network.
  void make_network_company() {
    dbf::Status st;
    std::string error;
    auto reg = dbf::Table::open(drive() + "/ORVANEK/BER/berceg.dbf", dbf::OpenOptions{false, false}, &st, &error);
    ASSERT_TRUE(reg) << error;
    ASSERT_EQ(reg->go_to(1), dbf::Status::kOk);
    ASSERT_EQ(reg->put(reg->field_index("HDRV"), xbase::Value::text("N")), dbf::Status::kOk);
    ASSERT_EQ(reg->commit(), dbf::Status::kOk);
    reg.reset();
    network_ = true;
    opened_once();
  }
  // The company as a clerk has it: opened before, so that its indexes exist
  // and the next command opens them rather than builds them.
  void opened_once() {
    const auto r = run("employees export '" + work_ + "/first.csv'");
    ASSERT_EQ(r.status, 0) << r.out;
  }
  // A berctl command line run like the program in the year directory,
  // under `runner` (strace ...) when one is given.
  std::string command(const std::string& args, const std::string& runner = "") const {
    std::string env = "BER_DRIVE='" + drive() + "'";
    if (network_) env += " BER_DRIVE_N='" + drive() + "'";
    return "cd '" + year_dir() + "' && " + env + " " + runner + berctl() + " " + args + (network_ ? " --year 2025" : "");
  }
  testing_support::CommandResult run(const std::string& args) const { return run_command(command(args)); }

  std::string write(const std::string& name, const std::string& text) const {
    const std::string path = work_ + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // Every employee record: personal number -> field -> value as text.
  std::map<std::string, std::map<std::string, std::string>> employees_now() const {
    std::map<std::string, std::map<std::string, std::string>> out;
    dbf::Status st;
    std::string error;
    auto t = dbf::Table::open(year_dir() + "/dolgoz25", dbf::OpenOptions{true, true}, &st, &error);
    EXPECT_TRUE(t) << error;
    if (!t) return out;
    for (std::uint32_t n = 1; n <= t->reccount(); ++n) {
      EXPECT_EQ(t->go_to(n), dbf::Status::kOk) << t->last_error();
      if (t->deleted()) continue;
      auto& rec = out[std::string(xbase::alltrim(field(*t, "SZEMSZAM")))];
      for (const dbf::Field& f : t->fields())
        if (f.type == 'C') rec[f.name] = std::string(xbase::rtrim(field(*t, f.name)));
    }
    return out;
  }
  static std::string field(dbf::Table& t, const std::string& name) {
    xbase::Value v;
    EXPECT_EQ(t.get(t.field_index(name), v), dbf::Status::kOk) << t.last_error();
    return v.str;
  }
  // The live records' personal numbers, each once?
  ::testing::AssertionResult no_duplicates() const {
    dbf::Status st;
    std::string error;
    auto t = dbf::Table::open(year_dir() + "/dolgoz25", dbf::OpenOptions{true, true}, &st, &error);
    if (!t) return ::testing::AssertionFailure() << error;
    std::set<std::string> seen;
    for (std::uint32_t n = 1; n <= t->reccount(); ++n) {
      EXPECT_EQ(t->go_to(n), dbf::Status::kOk) << t->last_error();
      if (t->deleted()) continue;
      const std::string who(xbase::alltrim(field(*t, "SZEMSZAM")));
      if (who.empty()) return ::testing::AssertionFailure() << "a blank live record " << n;
      if (!seen.insert(who).second) return ::testing::AssertionFailure() << who << " twice";
    }
    return ::testing::AssertionSuccess();
  }

  // A file setting `column` to `value` for every employee.
  std::string column_file(const std::string& name, const std::string& column, const std::string& value) const {
    std::string csv = "SZEMSZAM," + column + "\r\n";
    for (const auto& [who, rec] : employees_now()) csv += who + "," + value + "\r\n";
    return write(name, csv);
  }

  static inline std::string demo_;
  std::string work_;
  bool network_ = false;
};

// Another workstation holding the file lock of a table for a while (a
// forked process that lets go after `ms` milliseconds): commands started
// meanwhile read their records, then wait for the lock (the import waits
// five seconds), so that their writes come after their reads. Opening a
// company takes other locks too, so the hold is generous.
class LockHolder {
 public:
  LockHolder(const std::string& table, int ms) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      dbf::Status st;
      std::string error;
      auto t = dbf::Table::open(table, dbf::OpenOptions{true, false}, &st, &error);
      const char c = t && t->lock_file() == dbf::Status::kOk ? '1' : '0';
      if (::write(fds[1], &c, 1) != 1) _exit(1);
      usleep(static_cast<useconds_t>(ms) * 1000);
      _exit(0);
    }
    close(fds[1]);
    char c = 0;
    ready_ = read(fds[0], &c, 1) == 1 && c == '1';
    close(fds[0]);
  }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;
  ~LockHolder() {
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  bool ready() const { return ready_; }

 private:
  pid_t pid_ = -1;
  bool ready_ = false;
};

// Runs the command lines at once; their outputs and exit statuses.
std::vector<testing_support::CommandResult> at_once(const std::string& dir, const std::vector<std::string>& lines) {
  std::string script;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string n = dir + "/p" + std::to_string(i);
    script += "( " + lines[i] + " ) >'" + n + ".out' 2>&1; echo $? >'" + n + ".rc' &\n";
  }
  script += "wait\n";
  std::ofstream(dir + "/at_once.sh") << script;
  run_command("sh '" + dir + "/at_once.sh'");
  std::vector<testing_support::CommandResult> out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string n = dir + "/p" + std::to_string(i);
    out.push_back({read_text(n + ".out"), std::atoi(read_text(n + ".rc").c_str())});
  }
  return out;
}

TEST_F(ImportSafety, TwoWorkstationsImportingOtherColumnsKeepBothChanges) {
  make_network_company();
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE(round);
    const std::string street = "Utca" + std::to_string(round), number = std::to_string(round) + "0";
    const std::string a = column_file("a.csv", "UTCA", street), b = column_file("b.csv", "HAZSZAM", number);
    LockHolder other(year_dir() + "/dolgoz25.dbf", 1500);
    ASSERT_TRUE(other.ready());
    const auto r = at_once(work_, {command("employees import '" + a + "' --update --accept-warnings"),
                                   command("employees import '" + b + "' --update --accept-warnings")});
    ASSERT_TRUE(r[0].status == 0 || r[1].status == 0) << r[0].out << r[1].out;
    for (const auto& x : r)
      if (x.status != 0) EXPECT_NE(x.out.find("nothing imported"), std::string::npos) << x.out;
    for (const auto& [who, rec] : employees_now()) {
      if (r[0].status == 0) EXPECT_EQ(rec.at("UTCA"), street) << who << "\n" << r[0].out << r[1].out;
      if (r[1].status == 0) EXPECT_EQ(rec.at("HAZSZAM"), number) << who << "\n" << r[0].out << r[1].out;
    }
    EXPECT_TRUE(no_duplicates());
  }
}

TEST_F(ImportSafety, AnImportBesideACalculationKeepsTheCalculatedMarks) {
  make_network_company();
  for (const std::string month : {"03", "04"}) {
    SCOPED_TRACE(month);
    const std::string a = column_file("a.csv", "UTCA", "Utca" + month);
    LockHolder other(year_dir() + "/dolgoz25.dbf", 1500);
    ASSERT_TRUE(other.ready());
    const auto r = at_once(work_, {command("calc --month " + month + " 2>/dev/null"),
                                   command("employees import '" + a + "' --update --accept-warnings")});
    // The employees the calculation printed were written with their mark.
    std::set<std::string> calculated;
    std::stringstream lines(r[0].out);
    for (std::string line; std::getline(lines, line);)
      if (line.size() > 11 && line[11] == ',' && line.rfind("SZEMSZAM", 0) != 0) calculated.insert(line.substr(0, 11));
    ASSERT_GT(calculated.size(), 10u) << r[0].out;
    const auto now = employees_now();
    for (const std::string& who : calculated) EXPECT_EQ(now.at(who).at("SZAMF"), month) << who << "\n" << r[1].out;
    if (r[1].status == 0) {
      for (const auto& [who, rec] : now) EXPECT_EQ(rec.at("UTCA"), "Utca" + month) << who;
    } else {
      EXPECT_NE(r[1].out.find("nothing imported"), std::string::npos) << r[1].out;
    }
  }
}

// The import killed at each of its writes, renames and removals (strace
// injects SIGKILL at the n-th call): the next command finds the table as
// before that import or as its whole file makes it, never between, and
// with no employee twice. Two imports in turn: the changes of three
// employees, then two new employees (one with a two-block note).
TEST_F(ImportSafety, AnImportKilledAtAnyWriteLeavesAllOrNothing) {
  if (run_command("strace -V").status != 0) GTEST_SKIP() << "strace is not installed";
  const std::string update = write("upd.csv", "SZEMSZAM,UTCA,HAZSZAM\r\n19110122339,Új,7\r\n28511031079,Új,8\r\n"
                                              "27006182685,Új,9\r\n");
  const std::string added = write(
      "new.csv",
      "SZEMSZAM,VEZNEV,UTONEV,ADOSZAM,TAJ0,SZVEZNEV,SZUTONEV,SZULHELY,ASZVEZNEV,ASZUTONEV,HELYSEG,UTCA,KOZTERJ,"
      "HAZSZAM,JMVKEZD,FOGVISZ,AMS,FEOR,ELOA,BERFORMA,BESJC,HAVIBER,JFKEZD,TBSZAZ,KIFMOD,BSZAMLA,MEGJEGYZES\r\n"
      "17001011234,Teszt,Elek,8431690011,123456788,Teszt,Elek,Eger,Minta,Anna,Eger,Fő,utca,1,2010.01.01,1,001,"
      "4121,0,1,101,500000,2010.01.01,60,2,1177301611111018," + std::string(700, 'n') + "\r\n"
      "17001011235,Próba,Ödön,8431690011,123456788,Próba,Ödön,Eger,Minta,Anna,Eger,Fő,utca,2,2010.01.01,1,001,"
      "4121,0,1,101,400000,2010.01.01,60,2,1177301611111018,\r\n");
  const std::string imports[] = {"employees import '" + update + "' --update --accept-warnings",
                                 "employees import '" + added + "' --accept-warnings"};
  const auto prepare = [&] {
    fresh_drive();
    opened_once();
  };
  const auto state = [&] {
    EXPECT_EQ(run("employees export '" + work_ + "/now.csv'").status, 0);
    return read_text(work_ + "/now.csv");
  };
  // The states before, between and after the two imports.
  std::string states[3];
  prepare();
  states[0] = state();
  for (int i = 0; i < 2; ++i) {
    const auto r = run(imports[i]);
    ASSERT_EQ(r.status, 0) << r.out;
    states[i + 1] = state();
  }
  ASSERT_NE(states[0], states[1]);
  ASSERT_NE(states[1], states[2]);

  const char* const calls[] = {"pwrite64", "rename", "unlink"};
  int kills = 0;
  for (int stage = 0; stage < 2; ++stage) {
    // How often this import makes each call.
    prepare();
    if (stage == 1) ASSERT_EQ(run(imports[0]).status, 0);
    const std::string trace = work_ + "/trace";
    ASSERT_EQ(run_command(command(imports[stage], "strace -f -o '" + trace + "' -e trace=pwrite64,rename,unlink ")).status, 0);
    std::map<std::string, int> made;
    std::stringstream ts(read_text(trace));
    for (std::string line; std::getline(ts, line);)
      for (const char* c : calls)
        if (line.find(std::string(" ") + c + "(") != std::string::npos) ++made[c];
    ASSERT_GT(made["pwrite64"], 4) << read_text(trace);
    ASSERT_GE(made["rename"], 1) << read_text(trace);  // the journal put in place

    for (const char* call : calls) {
      for (int n = 1; n <= made[call]; ++n) {
        SCOPED_TRACE(std::string("import ") + std::to_string(stage + 1) + ", " + call + " #" + std::to_string(n));
        prepare();
        if (stage == 1) ASSERT_EQ(run(imports[0]).status, 0);
        const auto r = run_command(
            command(imports[stage], "strace -f -o /dev/null -e inject=" + std::string(call) + ":signal=KILL:when=" +
                                        std::to_string(n) + " "));
        if (r.status != 0) ++kills;
        // The next command: an export at odd kill points, the same import
        // again at even ones, which then gives the whole file.
        std::string again;
        if (n % 2 == 0) {
          const auto a = run(imports[stage]);
          again = a.out;
          EXPECT_EQ(a.status, 0) << r.out << a.out;
        }
        const std::string now = state();
        if (n % 2 == 0) EXPECT_EQ(now, states[stage + 1]) << r.out << again;
        else EXPECT_TRUE(now == states[stage] || now == states[stage + 1]) << r.out << "\n" << now;
        EXPECT_TRUE(no_duplicates()) << r.out;
        EXPECT_FALSE(fs::exists(year_dir() + "/dolgoz25.jnl"));
      }
    }
  }
  EXPECT_GT(kills, 10);
}

}  // namespace
