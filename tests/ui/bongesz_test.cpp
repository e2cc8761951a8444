// The table browser over the run's work areas: in-place edits only in the
// columns that may be corrected, new records where the table takes them,
// and the delete-and-pack refused while another workstation has the table.
#include "store/bongesz.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "../store/store_fixture.h"
#include "session_fixture.h"
#include "store/access.h"
#include "ui/form.h"
#include "ui/help.h"
#include "xbase/codepage.h"
#include "xbase/functions.h"
#include "xbase/strings.h"

using namespace xbase::literals;
using xbase::Value;

namespace {

// Another workstation with the table open shared: a child process that
// opens it, tells the parent and waits to be killed.
class OtherStation {
 public:
  explicit OtherStation(const std::string& path) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      dbf::Status st;
      std::string error;
      auto t = dbf::Table::open(path, dbf::OpenOptions{true, false}, &st, &error);
      char ok = t ? '1' : '0';
      if (write(fds[1], &ok, 1) != 1) _exit(1);
      pause();
      _exit(0);
    }
    close(fds[1]);
    char c = 0;
    ready_ = read(fds[0], &c, 1) == 1 && c == '1';
    close(fds[0]);
  }
  ~OtherStation() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool ready() const { return ready_; }

 private:
  pid_t pid_ = -1;
  bool ready_ = false;
};

class Bongesz : public store_test::Company {
 protected:
  // Opens `file` shared under `alias` in a free work area of the run.
  void use(const std::string& file, const std::string& alias) {
    store::areas().select(0);
    ASSERT_TRUE(store::NETUSE(company + "/" + file, alias, true, 1));
  }
  void values() {
    xbase::Memvars& m = xbase::Memvars::global();
    m.set("EV", Value::text("25"));
    m.set("HO", Value::text("03"));
  }
  std::string text(dbf::Table& t, std::uint32_t rec, const char* field) {
    t.go_to(rec);
    Value v;
    t.get(t.field_index(field), v);
    return v.str;
  }
};

}  // namespace

TEST_F(Bongesz, EditsOnlyTheCorrectableColumnsAndAppendsWhereAllowed) {
  make(company + "/kiesok25.dbf",
       {{"KIESO", 'C', 2, 0}, {"KIESK", 'N', 2, 0}, {"KIESV", 'N', 2, 0}, {"SZEMSZAM", 'C', 9, 0},
        {"HONAP", 'C', 2, 0}, {"MEGJ", 'C', 10, 0}},
       {{{"KIESO", Value::text("SZ")}, {"SZEMSZAM", Value::text("111")}, {"MEGJ", Value::text("eredeti")}}});
  // "bs" types the absence code (upper case by its mask) and moves on; "x"
  // on the remark column is refused; Down past the last row in the first
  // column offers a new record, "i" takes it.
  Session s("bs{Enter}{Right}{Right}{Right}{Right}x{Home}{Down}i{Esc}");
  values();
  use("kiesok25", "kiesok25");
  EXPECT_TRUE(store::BONGESZ("kiesok25"));
  dbf::Table& t = *store::areas().find_alias("kiesok25");
  ASSERT_EQ(t.reccount(), 2u);
  EXPECT_EQ(text(t, 1, "KIESO"), "BS");
  EXPECT_EQ(text(t, 1, "MEGJ"), "eredeti   ");
  EXPECT_EQ(text(t, 2, "HONAP"), "03");
  EXPECT_TRUE(messages.empty());
}

TEST_F(Bongesz, DeleteAndPackIsRefusedWhileAnotherStationHasTheTable) {
  make(company + "/t1041.dbf", {{"SZEMSZAM", 'C', 9, 0}},
       {{{"SZEMSZAM", Value::text("111")}}, {{"SZEMSZAM", Value::text("222")}}});
  {
    OtherStation other(company + "/t1041.dbf");
    ASSERT_TRUE(other.ready());
    Session s("{Ctrl+T}i{Esc}");
    values();
    use("t1041", "t1041");
    EXPECT_TRUE(store::BONGESZ("t1041"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(utf(messages[0]), "Más matatja!  t1041.dbf");
    dbf::Table& t = *store::areas().find_alias("t1041");
    EXPECT_TRUE(t.shared());  // opened as before
    EXPECT_EQ(t.reccount(), 2u);
    t.go_to(1);
    EXPECT_FALSE(t.deleted());
  }
  // Alone with it the record goes and the table is packed at once.
  messages.clear();
  Session s("{Ctrl+T}i{Esc}");
  values();
  EXPECT_TRUE(store::BONGESZ("t1041"));
  dbf::Table& t = *store::areas().find_alias("t1041");
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(t.shared());
  ASSERT_EQ(t.reccount(), 1u);
  EXPECT_EQ(text(t, 1, "SZEMSZAM"), "222      ");
}

TEST_F(Bongesz, CtrlTDeletesExceptInTheIntraMonthPayments) {
  struct Case {
    const char* file;
    bool deleted;
  } cases[] = {{"eseti25", false}, {"kiesok25", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    make(company + "/" + c.file + ".dbf", {{"SZEMSZAM", 'C', 9, 0}, {"HONAP", 'C', 2, 0}},
         {{{"SZEMSZAM", Value::text("111")}}});
    Session s("{Ctrl+T}i{Esc}");
    values();
    use(c.file, c.file);
    EXPECT_TRUE(store::BONGESZ(c.file));
    dbf::Table& t = *store::areas().find_alias(c.file);
    t.go_to(1);
    EXPECT_EQ(t.deleted(), c.deleted);
  }
}

TEST_F(Bongesz, StartsOnTheEmployeeAskedByNameAndNewRecordsAreTheirs) {
  // The name key of the code tables is theirs; here a stand-in that ignores
  // case is enough to show that the browser seeks through the registered one.
  if (!xbase::Functions::global().find("HUNGORD"))
    xbase::Functions::global().add({"HUNGORD", 1, 1, [](const xbase::Args& a, Value& out) {
                                      out = Value::text(xbase::upper(a.text(0)));
                                    }});
  make(company + "/dolgozo.dbf", {{"SZEMSZAM", 'C', 9, 0}, {"NEV", 'C', 20, 0}},
       {{{"SZEMSZAM", Value::text("111")}, {"NEV", Value::text("Kiss Anna")}},
        {{"SZEMSZAM", Value::text("222")}, {"NEV", Value::text("Nagy Béla"_852)}}});
  make(company + "/kiesok25.dbf", {{"KIESO", 'C', 2, 0}, {"SZEMSZAM", 'C', 9, 0}, {"HONAP", 'C', 2, 0}},
       {{{"KIESO", Value::text("SZ")}, {"SZEMSZAM", Value::text("111")}, {"HONAP", Value::text("03")}},
        {{"KIESO", Value::text("SZ")}, {"SZEMSZAM", Value::text("222")}, {"HONAP", Value::text("03")}},
        {{"KIESO", Value::text("SZ")}, {"SZEMSZAM", Value::text("111")}, {"HONAP", Value::text("04")}}});
  // "nagy" finds Nagy Béla (by the Hungarian key, case ignored); the browse
  // starts on his record, where "bs" goes; Down twice runs past the last
  // row and "i" takes the new record, which is his.
  Session s("nagy{Enter}bs{Enter}{Home}{Down}{Down}i{Esc}");
  values();
  use("dolgozo", "dolgozo");
  std::string error;
  dbf::Table& d = *store::areas().find_alias("dolgozo");
  ASSERT_EQ(d.create_index(company + "/dolg1.ntx", "HUNGORD(NEV)", "", false, {}, &error), dbf::Status::kOk) << error;
  ASSERT_EQ(d.create_index(company + "/dolg2.ntx", "SZEMSZAM", "", false, {}, &error), dbf::Status::kOk) << error;
  ASSERT_EQ(d.set_order(1), dbf::Status::kOk);
  use("kiesok25", "kiesok25");
  EXPECT_TRUE(store::BONGESZ("kiesok25"));
  dbf::Table& t = *store::areas().find_alias("kiesok25");
  ASSERT_EQ(t.reccount(), 4u);
  EXPECT_EQ(text(t, 1, "KIESO"), "SZ");
  EXPECT_EQ(text(t, 2, "KIESO"), "BS");
  EXPECT_EQ(text(t, 4, "SZEMSZAM"), "222      ");
  EXPECT_EQ(text(t, 4, "HONAP"), "03");
  EXPECT_EQ(d.order(), 1);  // back in name order
  EXPECT_TRUE(messages.empty());
}

TEST_F(Bongesz, TheEmployeePickerPutsTheChosenNameIntoTheField) {
  if (!xbase::Functions::global().find("HUNGORD"))
    xbase::Functions::global().add({"HUNGORD", 1, 1, [](const xbase::Args& a, Value& out) {
                                      out = Value::text(xbase::upper(a.text(0)));
                                    }});
  make(company + "/dolgozo.dbf", {{"NEV", 'C', 20, 0}, {"SZEMSZAM", 'C', 9, 0}},
       {{{"NEV", Value::text("Kiss Anna")}, {"SZEMSZAM", Value::text("111")}},
        {{"NEV", Value::text("Toth Ede")}, {"SZEMSZAM", Value::text("333")}},
        {{"NEV", Value::text("Nagy Bela")}, {"SZEMSZAM", Value::text("222")}}});
  struct Case {
    const char* typed;
    const char* keys;
    const char* name;
  } cases[] = {
      {"nagy", "{F1}{Enter}{Enter}", "Nagy Bela           "},          // on the name typed so far
      {"kiss", "{F1}{Down}{Enter}{Enter}", "Nagy Bela           "},    // name order
      {"", "{F1}t{Enter}{Enter}", "Toth Ede            "},             // a letter jumps
      {"", "{F1}x{Enter}{Enter}", "Kiss Anna           "},             // no such letter: stays
      {"kiss", "{F1}{Down}{Esc}{Enter}", "kiss                "},       // Esc: as it was
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Session s(c.keys);
    values();
    store::areas().close_all();
    use("dolgozo", "dolgozo");
    std::string error;
    dbf::Table& d = *store::areas().find_alias("dolgozo");
    ASSERT_EQ(d.create_index(company + "/dolg2.ntx", "SZEMSZAM", "", false, {}, &error), dbf::Status::kOk) << error;
    ASSERT_EQ(d.create_index(company + "/dolg1.ntx", "HUNGORD(NEV)", "", false, {}, &error), dbf::Status::kOk)
        << error;
    d.set_order(1);
    d.go_to(2);
    store::register_help_browsers();
    ui::bind_help(s.con.keyboard());
    Value nev = Value::text(std::string(c.typed) + std::string(20 - std::string(c.typed).size(), ' '));
    ui::Form form(s.con);
    form.add(5, 10, "XNEV", nev);
    EXPECT_EQ(form.read(), ui::ReadResult::Accepted);
    EXPECT_EQ(nev.str, c.name);
    // The employee table keeps its record and order.
    EXPECT_EQ(d.recno(), 2u);
    EXPECT_EQ(d.order(), 1);
    ui::set_help_browser({});
  }
}
