// The programs killed at chosen system calls (strace injects SIGKILL at the
// n-th call of a kind) and the commands a clerk or an administrator runs
// next: a pack of the monthly table, the console's start-up maintenance and
// the batch calculation's accept. After the kill and after every next
// command the monthly table holds each employee's month once, no blank live
// record, every employee is still there, and `berctl dbf check` finds no
// damage (an index left behind its table, which the next program to open
// it rebuilds, only until the next command); the next commands succeed (or
// refuse naming a file) and leave the company as an uninterrupted run
// leaves it.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "codes/hungord.h"
#include "common/payroll_company.h"
#include "common/run_command.h"
#include "dbf/table.h"
#include "xbase/functions.h"
#include "xbase/strings.h"

namespace {

namespace fs = std::filesystem;

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A command of the table: berctl with its arguments, or the console
// started as the suite's menu starts it, headless, ending at "Vége".
struct Command {
  bool console = false;
  std::string args;
  std::string name() const { return console ? "ber 00101 2025" : "berctl " + args; }
};

// The calls of one kind to kill at: every one, or every `then_every`-th.
// With `by_file`, the calls are taken file by file instead: every call of
// a short run of calls on one file, and of a long run its first and last
// three and every `then_every`-th, so that a long copy does not crowd out
// the short changes around it.
struct Calls {
  std::string call;
  int then_every = 0;
  bool by_file = false;
  // `files`: the file of each call of an uninterrupted run; n counts from 1.
  bool chosen(int n, const std::vector<std::string>& files) const {
    if (then_every == 0) return true;
    if (!by_file) return n % then_every == 0;
    int a = n, b = n;
    while (a > 1 && files[static_cast<std::size_t>(a - 2)] == files[static_cast<std::size_t>(n - 1)]) --a;
    while (b < static_cast<int>(files.size()) && files[static_cast<std::size_t>(b)] == files[static_cast<std::size_t>(n - 1)]) ++b;
    if (b - a + 1 <= 8) return true;
    return n - a < 3 || b - n < 3 || (n - a) % then_every == 0;
  }
};

struct Outcome {
  bool killed = false;
  int status = -1;
  std::string out, err, screen;
};

// The live records of a table, raw (deletion flag dropped), in file order.
struct Live {
  std::vector<std::string> records;
  std::uint32_t deleted = 0;
  std::string error;  // the table could not be read
};

// What `berctl dbf check` said.
struct CheckReport {
  int status = -1;
  std::vector<std::string> errors, warnings;
};

// A directory where cases run one after another: its copy of the suite,
// the key script of the console, the commands' outputs.
class Place {
 public:
  explicit Place(std::string dir) : dir_(std::move(dir)) {
    fs::create_directories(dir_);
    std::ofstream(dir_ + "/keys") << "{Enter}03{Enter}{Wait}{Left}{Enter}";
  }
  std::string drive() const { return dir_ + "/drive"; }
  std::string year_dir() const { return drive() + "/ORVANEK/BER/DEMO/2025"; }
  void fresh(const std::string& suite) const {
    fs::remove_all(drive());
    fs::copy(suite, drive(), fs::copy_options::recursive);
  }

  // Runs a command in the year directory as the program runs, under strace
  // killing it at the `when`-th `call` when a call is given. With `trace`,
  // the calls are written to that file instead.
  Outcome run(const Command& c, const std::string& call = "", int when = 0, const std::string& trace = "") const {
    std::string line = "cd '" + year_dir() + "' && BER_DRIVE='" + drive() + "' ";
    if (c.console)
      line += "BER_CONSOLE=headless BER_KEYS='" + dir_ + "/keys' BER_SCREEN_DUMP='" + dir_ + "/screen' ";
    line += "timeout 120 ";
    if (!trace.empty())
      line += "strace -y -f -o '" + trace + "' -e trace=" + call + " ";
    else if (!call.empty())
      line += "strace -f -o /dev/null -e trace=" + call + " -e inject=" + call + ":signal=KILL:when=" +
              std::to_string(when) + " ";
    line += std::string(BER_BINARY_DIR) + (c.console ? "/ber 00101 2025" : "/berctl " + c.args);
    fs::remove(dir_ + "/screen");
    const std::string out = dir_ + "/out", err = dir_ + "/err";
    // (The shell's word on the killed process goes nowhere.)
    const int raw =
        std::system(("exec 2>/dev/null; ( " + line + " ) >'" + out + "' 2>'" + err + "' </dev/null").c_str());
    Outcome o;
    o.out = read_text(out);
    o.err = read_text(err);
    o.screen = read_text(dir_ + "/screen");
    if (WIFEXITED(raw)) o.status = WEXITSTATUS(raw);
    o.killed = (WIFSIGNALED(raw) && WTERMSIG(raw) == SIGKILL) || o.status == 128 + SIGKILL;
    return o;
  }

  Live live(const std::string& table) const {
    Live l;
    dbf::Status st;
    auto t = dbf::Table::open(year_dir() + "/" + table, dbf::OpenOptions{true, true}, &st, &l.error);
    if (!t) return l;
    std::string rec;
    for (std::uint32_t n = 1; n <= t->reccount(); ++n) {
      if (t->read_record(n, &rec) != dbf::Status::kOk) {
        l.error = t->last_error();
        return l;
      }
      if (rec[0] == '*') {
        ++l.deleted;
        continue;
      }
      // The calculation's date is the day it ran, which is not what the
      // comparison with an uninterrupted run is about.
      if (const int d = t->field_index("SZFDAT"); d >= 0) {
        const dbf::Field& f = t->fields()[static_cast<std::size_t>(d)];
        rec.replace(static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.len),
                    static_cast<std::size_t>(f.len), ' ');
      }
      l.records.push_back(rec.substr(1));
    }
    return l;
  }

  // berctl dbf check of the company's year directory and the common one.
  CheckReport check() const {
    const auto r = testing_support::run_command(std::string(BER_BINARY_DIR) + "/berctl dbf check '" + year_dir() +
                                                "' '" + drive() + "/ORVANEK/BER' 2>/dev/null");
    CheckReport c;
    c.status = r.status;
    std::stringstream ss(r.out);
    for (std::string line; std::getline(ss, line);) {
      const auto a = line.find(','), b = line.find(',', a + 1);
      if (a == std::string::npos || b == std::string::npos) continue;
      const std::string level = line.substr(a + 1, b - a - 1);
      if (level == "error") c.errors.push_back(line);
      else if (level == "warning") c.warnings.push_back(line);
    }
    return c;
  }

 private:
  std::string dir_;
};

// The monthly table: each SZEMSZAM+HONAP+AH once among the live records,
// none of them blank.
::testing::AssertionResult monthly_table_sound(const Live& l) {
  if (!l.error.empty()) return ::testing::AssertionFailure() << "rendsz25.dbf cannot be read: " << l.error;
  // SZEMSZAM C12, HONAP C2, AH C1 lead the record.
  std::map<std::string, int> seen;
  for (std::size_t i = 0; i < l.records.size(); ++i) {
    const std::string& r = l.records[i];
    if (xbase::alltrim(std::string_view(r).substr(0, 12)).empty())
      return ::testing::AssertionFailure() << "a blank live record (the " << i + 1 << ". live record)";
    if (seen[r.substr(0, 15)]++)
      return ::testing::AssertionFailure() << "two live records of '" << r.substr(0, 15) << "'";
  }
  return ::testing::AssertionSuccess();
}

std::vector<std::string> sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// The live records of a table as an uninterrupted run leaves them?
::testing::AssertionResult same_records(const Place& p, const std::string& table, const std::vector<std::string>& want) {
  const std::vector<std::string> have = sorted(p.live(table).records);
  if (have == want) return ::testing::AssertionSuccess();
  auto fail = ::testing::AssertionFailure();
  fail << table << ".dbf differs from an uninterrupted run's: " << have.size() << " live records, not " << want.size();
  for (std::size_t i = 0; i < std::max(have.size(), want.size()); ++i) {
    const std::string h = i < have.size() ? have[i] : "", w = i < want.size() ? want[i] : "";
    if (h == w) continue;
    std::size_t at = 0;
    while (at < h.size() && at < w.size() && h[at] == w[at]) ++at;
    return fail << "; first difference at the record of '" << w.substr(0, 15) << "', byte " << at + 1 << ": '"
                << h.substr(at, 20) << "' for '" << w.substr(at, 20) << "'";
  }
  return fail;
}

class KillPoints : public ::testing::Test {
 protected:
  // One suite for every case: three months calculated, then some records
  // deleted so that a pack and the start's maintenance have work: every
  // other January record, about three March records in four, an employee
  // entered by mistake and a child record of theirs.
  static void SetUpTestSuite() {
    codes::register_functions(xbase::Functions::global());  // HUNGORD() of the name index
    std::string company;
    const auto made = testing_support::make_demo_suite("kill-points", &suite_, &company);
    ASSERT_TRUE(made);
    for (const char* m : {"01", "02", "03"}) {
      const auto r = testing_support::run_command("cd '" + company + "' && BER_DRIVE='" + suite_ + "' " +
                                                  BER_BINARY_DIR + "/berctl calc --month " + m + " 2>&1 >/dev/null");
      ASSERT_EQ(r.status, 0) << r.out;
    }
    delete_where(company + "/rendsz25", {"rendsz25.ntx"}, [](dbf::Table& t, std::uint32_t n) {
      const std::string month = text(t, "HONAP");
      return (month == "01" && n % 2 == 0) || (month == "03" && n % 4 != 0);
    });
    add_deleted_copy(company + "/dolgoz25", {"dolg125.ntx", "dolg225.ntx"});
    add_deleted_copy(company + "/evgyer25", {"evgy1.ntx"});
  }
  static void TearDownTestSuite() { fs::remove_all(suite_); }

  void SetUp() override {
    if (testing_support::run_command("strace -V").status != 0) GTEST_SKIP() << "strace is not installed";
    const auto probe = testing_support::run_command("strace -f -o /dev/null true");
    if (probe.status != 0) GTEST_SKIP() << "strace cannot trace here: " << probe.out;
    std::string tmpl = (fs::temp_directory_path() / "kill-points-case-XXXXXX").string();
    work_ = mkdtemp(tmpl.data());
    // The cases are independent: one place per processor (two at most, as
    // each case runs several programs in turn).
    const unsigned places = std::clamp(std::thread::hardware_concurrency(), 1u, 2u);
    for (unsigned i = 0; i < places; ++i) places_.emplace_back(work_ + "/" + std::to_string(i));
  }
  void TearDown() override {
    if (!work_.empty()) fs::remove_all(work_);
    for (const auto& [what, made] : calls_made_)
      std::cout << "[ " << what << ": killed " << made.second << " times, at calls up to #" << made.first << " ]\n";
    if (!notes_.empty()) {
      std::cout << "[ what the checks and the programs reported on the way ]\n";
      for (const auto& [note, times] : notes_) std::cout << "  " << times << "x " << note << "\n";
    }
  }

  // ---- the suite ------------------------------------------------------------------------

  static std::string text(dbf::Table& t, const std::string& field) {
    xbase::Value v;
    if (t.get(t.field_index(field), v) != dbf::Status::kOk) return "?";
    return std::string(xbase::rtrim(v.str));
  }
  static void delete_where(const std::string& table, const std::vector<std::string>& indexes,
                           const std::function<bool(dbf::Table&, std::uint32_t)>& which) {
    auto t = open_exclusive(table, indexes);
    ASSERT_TRUE(t);
    int deleted = 0;
    for (std::uint32_t n = 1; n <= t->reccount(); ++n) {
      ASSERT_EQ(t->go_to(n), dbf::Status::kOk);
      if (!which(*t, n)) continue;
      ASSERT_EQ(t->delete_record(), dbf::Status::kOk) << t->last_error();
      ++deleted;
    }
    ASSERT_GT(deleted, 10);
  }
  // A copy of the first record under a personal number nobody has, deleted.
  static void add_deleted_copy(const std::string& table, const std::vector<std::string>& indexes) {
    auto t = open_exclusive(table, indexes);
    ASSERT_TRUE(t);
    ASSERT_EQ(t->go_to(1), dbf::Status::kOk);
    std::vector<xbase::Value> values(static_cast<std::size_t>(t->field_count()));
    for (int i = 0; i < t->field_count(); ++i) ASSERT_EQ(t->get(i, values[static_cast<std::size_t>(i)]), dbf::Status::kOk);
    ASSERT_EQ(t->append_blank(), dbf::Status::kOk) << t->last_error();
    for (int i = 0; i < t->field_count(); ++i) ASSERT_EQ(t->put(i, values[static_cast<std::size_t>(i)]), dbf::Status::kOk);
    ASSERT_EQ(t->put(t->field_index("SZEMSZAM"), xbase::Value::text("10000000008")), dbf::Status::kOk);
    ASSERT_EQ(t->commit(), dbf::Status::kOk) << t->last_error();
    ASSERT_EQ(t->delete_record(), dbf::Status::kOk) << t->last_error();
  }
  static std::unique_ptr<dbf::Table> open_exclusive(const std::string& table, const std::vector<std::string>& indexes) {
    dbf::Status st;
    std::string error;
    auto t = dbf::Table::open(table, dbf::OpenOptions{false, false}, &st, &error);
    EXPECT_TRUE(t) << error;
    if (!t) return t;
    const std::string dir = fs::path(table).parent_path().string();
    for (const std::string& ix : indexes)
      EXPECT_EQ(t->open_index(dir + "/" + ix, &error), dbf::Status::kOk) << error;
    return t;
  }

  // ---- checking -------------------------------------------------------------------------

  // A note for the report, with the places' paths and process numbers out.
  void note(std::string what) {
    for (const Place& p : places_)
      for (const std::string& path : {p.drive() + "/", p.drive()})
        for (std::size_t at; (at = what.find(path)) != std::string::npos;) what.erase(at, path.size());
    what = std::regex_replace(what, std::regex("(tmp)[0-9]+"), "$1<pid>");
    std::lock_guard<std::mutex> hold(mutex_);
    ++notes_[what];
  }

  // The state after a kill or a command: the monthly table sound, every
  // employee there, and the files undamaged. An index that no longer
  // matches its table is what a kill between a table's change and its
  // index's rebuild leaves; the check reports it and the next program to
  // open it rebuilds it. It may remain only while another command follows.
  void expect_sound(const Place& p, const std::string& stage, bool last) {
    const Live monthly = p.live("rendsz25");
    EXPECT_TRUE(monthly_table_sound(monthly)) << stage;
    const Live employees = p.live("dolgoz25");
    EXPECT_EQ(employees.error, "") << stage;
    EXPECT_EQ(employees.records.size(), employees_) << "employees in dolgoz25.dbf " << stage;
    const CheckReport c = p.check();
    EXPECT_EQ(c.status, c.errors.empty() ? 0 : 1) << "berctl dbf check " << stage;
    for (const std::string& w : c.warnings) note("dbf check warning: " + w);
    for (const std::string& e : c.errors) {
      const bool stale_index = e.find(".ntx,error,") != std::string::npos &&
                               e.find("rebuilds it when it next opens it") != std::string::npos;
      if (stale_index && !last) note("dbf check error " + stage + ": " + e);
      else ADD_FAILURE() << "berctl dbf check " << stage << ": " << e;
    }
  }

  // A next command succeeded and did its work: the calculation printed what
  // an uninterrupted one prints, the console reached its main menu in March.
  // A refusal must say which file stands in the way.
  void expect_done(const Command& c, const Outcome& o, const std::string& reference_out) {
    std::stringstream ss(o.err);
    for (std::string line; std::getline(ss, line);)
      if (line.find("index rebuilt") != std::string::npos) note(c.name() + " said: " + line);
    if (o.status != 0) {
      EXPECT_TRUE(std::regex_search(o.out + o.err + o.screen,
                                    std::regex(R"(\w+\.(dbf|ntx|dbt|jnl|baj))", std::regex::icase)))
          << c.name() << " ended with " << o.status << " without naming a file:\n"
          << o.out << o.err << o.screen;
      note(c.name() + " refused: " + o.err);
      return;
    }
    if (c.console) {
      EXPECT_NE(o.screen.find("Bér 2025.03."), std::string::npos) << o.screen;
      EXPECT_NE(o.screen.find("Bérelszámolás"), std::string::npos) << o.screen;
    } else {
      EXPECT_EQ(o.out, reference_out) << o.err;
    }
  }

  // ---- the table ----------------------------------------------------------------------------

  // What an uninterrupted run of the command and its next commands gives.
  struct Reference {
    std::vector<std::string> next_out;  // what each next command printed
    std::vector<std::string> monthly, staff;  // the live records at the end, sorted
  };

  // The file each `call` of an uninterrupted run of the command writes to
  // (strace -y names a descriptor's file; "" for a call without one), in
  // the order of the calls.
  std::vector<std::string> traced_calls(const Place& p, const Command& c, const std::string& call) {
    p.fresh(suite_);
    const std::string trace = work_ + "/trace";
    const Outcome o = p.run(c, call, 0, trace);
    EXPECT_EQ(o.status, 0) << o.out << o.err;
    std::vector<std::string> calls;
    std::stringstream ts(read_text(trace));
    const std::regex made("\\b" + call + "\\((\\d+<([^>]*)>)?");
    std::smatch m;
    for (std::string line; std::getline(ts, line);)
      if (std::regex_search(line, m, made)) calls.push_back(m[2]);
    return calls;
  }

  // One kill point: the command killed at the n-th call of its kind in a
  // fresh copy of the suite, then the next commands. Past the calls the
  // command makes, it runs to its end.
  void kill_case(const Place& p, const Command& killed, const std::string& call, int n, int round,
                 const std::vector<Command>& next, const Reference& ref) {
    const std::string at = killed.name() + " killed at " + call + " #" + std::to_string(n) + " (round " +
                           std::to_string(round) + ")";
    SCOPED_TRACE(at);
    p.fresh(suite_);
    const Outcome o = p.run(killed, call, n);
    if (!o.killed) {
      EXPECT_EQ(o.status, 0) << o.out << o.err;
      return;
    }
    {
      std::lock_guard<std::mutex> hold(mutex_);
      auto& made = calls_made_[killed.name() + ": " + call];
      made.first = std::max(made.first, n);
      ++made.second;
    }
    expect_sound(p, "after the kill", false);
    bool all_done = true;
    for (std::size_t i = 0; i < next.size(); ++i) {
      const Outcome r = p.run(next[i]);
      expect_done(next[i], r, ref.next_out[i]);
      all_done = all_done && r.status == 0;
      expect_sound(p, "after next command " + std::to_string(i + 1) + " (" + next[i].name() + ")",
                   i + 1 == next.size());
    }
    if (all_done) {
      // Nothing lost, nothing added twice, nothing left half written.
      EXPECT_TRUE(same_records(p, "rendsz25", ref.monthly));
      EXPECT_TRUE(same_records(p, "dolgoz25", ref.staff));
    }
  }

  // The command killed at every chosen call of each kind, each followed by
  // the next commands; the whole table `rounds` times, the cases shared
  // out among the places. Returns the number of kills of each kind.
  std::map<std::string, int> kill_table(const Command& killed, const std::vector<Calls>& calls,
                                        const std::vector<Command>& next, int rounds) {
    std::map<std::string, int> kills;
    const Place& home = places_.front();
    home.fresh(suite_);
    employees_ = home.live("dolgoz25").records.size();
    EXPECT_GT(employees_, 20u);
    const Outcome first = home.run(killed);
    EXPECT_EQ(first.status, 0) << first.out << first.err;
    expect_sound(home, "after the uninterrupted " + killed.name(), false);
    Reference ref;
    for (const Command& c : next) {
      const Outcome o = home.run(c);
      EXPECT_EQ(o.status, 0) << c.name() << "\n" << o.out << o.err << o.screen;
      ref.next_out.push_back(o.out);
    }
    expect_sound(home, "after the next commands of the uninterrupted run", true);
    ref.monthly = sorted(home.live("rendsz25").records);
    ref.staff = sorted(home.live("dolgoz25").records);
    if (HasFailure()) return kills;

    // The kill points: of the calls an uninterrupted run makes, the chosen
    // ones, and one past the last (the command then runs to its end).
    struct Point {
      int round;
      std::string call;
      int n;
    };
    std::vector<Point> points;
    std::map<std::string, std::vector<std::string>> traced;
    for (const Calls& k : calls) traced[k.call] = traced_calls(home, killed, k.call);
    for (int round = 1; round <= rounds; ++round)
      for (const Calls& k : calls) {
        const int made = static_cast<int>(traced[k.call].size());
        for (int n = 1; n <= made + 1; ++n)
          if (n > made || k.chosen(n, traced[k.call])) points.push_back({round, k.call, n});
      }

    std::atomic<std::size_t> next_point{0};
    auto work = [&](const Place& p) {
      // One case's story is enough to read: the first failure ends the table.
      for (std::size_t i; !HasFailure() && (i = next_point++) < points.size();)
        kill_case(p, killed, points[i].call, points[i].n, points[i].round, next, ref);
    };
    std::vector<std::thread> others;
    for (std::size_t i = 1; i < places_.size(); ++i) others.emplace_back(work, std::cref(places_[i]));
    work(home);
    for (std::thread& t : others) t.join();
    for (const auto& [what, made] : calls_made_)
      if (what.rfind(killed.name() + ": ", 0) == 0) kills[what.substr(killed.name().size() + 2)] = made.second;
    return kills;
  }

  static inline std::string suite_;
  std::string work_;
  std::vector<Place> places_;
  std::size_t employees_ = 0;
  std::mutex mutex_;  // the notes and counts, written by every place
  std::map<std::string, int> notes_;
  std::map<std::string, std::pair<int, int>> calls_made_;  // the last call killed at, the kills
};

const Command kCalcMarch{false, "calc --month 03"};
const Command kConsole{true, ""};
const Calls kRename{"rename"}, kRenameAt{"renameat"}, kRenameAt2{"renameat2"}, kWrite{"write"};

// The pack of the monthly table, with and without its index named, killed
// at each of its renames and writes; then the month calculated twice.
TEST_F(KillPoints, PackOfTheMonthlyTable) {
  for (const std::string pack : {"dbf pack rendsz25.dbf", "dbf pack rendsz25.dbf --index rendsz25.ntx"}) {
    SCOPED_TRACE(pack);
    auto kills = kill_table({false, pack}, {kRename, kRenameAt, kRenameAt2, {"pwrite64"}, kWrite},
                            {kCalcMarch, kCalcMarch}, 3);
    if (HasFailure()) return;
    // The table's copy put in place, its header, records and end mark.
    EXPECT_GE(kills["rename"] + kills["renameat"] + kills["renameat2"], 3);
    EXPECT_GE(kills["pwrite64"], 3 * 3);
  }
}

// The console's start on a company with deleted records: its maintenance
// packs the employees, the monthly table and the children and rebuilds
// their indexes. Killed at every rename and write, and at the positioned
// writes file by file (every one of the packs and index builds, a spread
// of the long copy of the structure table); then a calculation and an
// ordinary start.
TEST_F(KillPoints, StartUpMaintenance) {
  auto kills = kill_table(kConsole, {kRename, kRenameAt, kRenameAt2, kWrite, {"pwrite64", 10, true}},
                          {kCalcMarch, kConsole}, 2);
  EXPECT_GE(kills["rename"] + kills["renameat"] + kills["renameat2"], 2 * 6);  // three packs, their indexes
  EXPECT_GE(kills["pwrite64"], 2 * 40);
}

// The batch calculation of March killed at each of its writes: the records
// it updates in place and the ones it appends, the employees' calculated
// marks, the index changes; then the month calculated again.
TEST_F(KillPoints, CalculationAccept) {
  auto kills = kill_table(kCalcMarch, {kRename, kRenameAt, kRenameAt2, {"pwrite64"}}, {kCalcMarch}, 2);
  EXPECT_GE(kills["pwrite64"], 2 * 27 * 5);  // an append or an update and its index entries per employee
}

}  // namespace
