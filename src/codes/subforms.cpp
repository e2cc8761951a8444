#include "codes/subforms.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "codes/table_use.h"
#include "store/access.h"
#include "store/bongesz.h"
#include "store/failure.h"
#include "store/messages.h"
#include "store/session.h"
#include "ui/browse.h"
#include "ui/dialogs.h"
#include "ui/memo_editor.h"
#include "ui/named_values.h"
#include "ui/session.h"
#include "xbase/codepage.h"
#include "xbase/date.h"
#include "xbase/memvar.h"
#include "xbase/strings.h"

namespace codes {

using namespace xbase::literals;

namespace {

std::string ev() { return store::text_value("EV"); }

// XSZEMSZAM as the field holds it (12 characters), "" when blank.
std::string employee_key() {
  const std::string s = store::text_value("XSZEMSZAM");
  if (xbase::alltrim(s).empty()) return {};
  return xbase::padr(xbase::rtrim(s), 12);
}

// The seek key of the rows when the table's index begins with `key_start`.
std::string seek_key_if(dbf::Table& t, std::string_view key_start, const std::string& key) {
  if (t.order() == 0) return {};
  std::string k = xbase::upper(t.index_key(t.order() - 1));
  std::erase(k, ' ');
  return k.rfind(key_start, 0) == 0 ? key : std::string();
}

// What a sub-form leaves as it found: the screen, the colours, the deleted
// switch, and the employee table's record (the browse's status line looks
// employees up in it).
class SubformFrame {
 public:
  SubformFrame()
      : con_(ui::console()), screen_(con_.screen().save_all()), colours_(con_.colors()),
        hide_was_(store::areas().hide_deleted()) {
    store::areas().set_hide_deleted(true);
    if ((dolgozo_ = store::areas().find_alias("dolgozo")) != nullptr) {
      rec_ = dolgozo_->recno();
      eof_ = dolgozo_->eof();
      order_ = dolgozo_->order();
    }
  }
  ~SubformFrame() {
    store::areas().set_hide_deleted(hide_was_);
    if (dolgozo_ != nullptr && store::areas().find_alias("dolgozo") == dolgozo_) {
      dbf::Status s = dolgozo_->set_order(order_);
      if (s == dbf::Status::kOk && (eof_ || rec_ == 0)) {
        s = dolgozo_->go_bottom();
        if (s == dbf::Status::kOk) s = dolgozo_->skip(1);
      } else if (s == dbf::Status::kOk) {
        s = dolgozo_->go_to(rec_);
      }
      store::report_failure(*dolgozo_, s);
    }
    con_.screen().fill(29, 0, 29, term::Screen::kCols - 1, ' ', term::make_attr(7, 0));
    con_.set_colors(colours_);
    con_.screen().restore(screen_);
  }
  term::Console& console() { return con_; }

 private:
  term::Console& con_;
  term::SavedRegion screen_;
  term::ColorSet colours_;
  bool hide_was_;
  dbf::Table* dolgozo_ = nullptr;
  std::uint32_t rec_ = 0;
  bool eof_ = true;
  int order_ = 0;
};

void centred(term::Console& con, int row, int left, int right, std::string_view text) {
  const int width = right - left + 1;
  con.say(row, left + std::max(0, (width - static_cast<int>(text.size())) / 2), text);
}

}  // namespace

bool KIESOK() {
  if (!xbase::alltrim(store::text_value("XAH")).empty()) return false;
  const std::string who = employee_key();
  if (who.empty()) return false;
  const std::string ho = xbase::padr(store::text_value("HO"), 2);
  const std::string company = store::dirs().company;
  UsedTable used(store::file_in(company, "kiesok" + ev()), "kiesok", {store::file_in(company, "kiesok" + ev() + ".ntx")});
  if (!used.ok()) return false;
  dbf::WorkAreas& wa = store::areas();
  dbf::Table& t = used.table();
  SubformFrame frame;
  wa.select(used.area());
  const int szemszam = t.field_index("SZEMSZAM"), honap = t.field_index("HONAP");
  FilteredRows rows(
      wa, used.area(), [&](dbf::Table& x) { return raw_text(x, "SZEMSZAM") == who && raw_text(x, "HONAP") == ho; },
      seek_key_if(t, "SZEMSZAM+HONAP", who + ho));
  for (long n = rows.count(); n < 10 && !rows.failed(); ++n) {
    dbf::Status s = dbf::Status::kOk;
    const bool added = store::append_locked([&](dbf::Table& x) {
      s = x.put(szemszam, xbase::Value::text(who));
      if (s == dbf::Status::kOk) s = x.put(honap, xbase::Value::text(ho));
      if (s == dbf::Status::kOk) s = x.commit();
    });
    if (!added || store::report_failure(t, s)) break;
  }
  // The employee's rows could not be read (the error was shown).
  if (rows.failed()) return false;

  term::Console& con = frame.console();
  con.set_color(ui::named_colour("SZINDBE"));
  con.screen().fill(7, 1, 21, 26, ' ', con.color());
  con.screen().box(7, 1, 21, 26, term::frame_single(), con.color());
  centred(con, 7, 1, 26, "Távollétek"_852);
  con.say(22, 1, "       Esc - kilépés      "_852);
  rows.go_top();
  ui::Browse grid(con, rows, 8, 2, 20, 25);
  grid.set_colors(con.colors());
  const std::string period = ui::named_text("P22", "@R 99.99");
  grid.add_column(ui::BrowseColumn{t.field_index("KIESO"), "ok", "!!"});
  grid.add_column(ui::BrowseColumn{t.field_index("KIESK"), " kezd", period});
  grid.add_column(ui::BrowseColumn{t.field_index("KIESV"), std::string(" vége"_852), period});
  grid.set_handler([&](ui::Browse& b, ui::BrowseEvent e, term::Key k) {
    return store::VALTFUNC(b, e, k, "kiesok", who);
  });
  if (!rows.failed()) grid.run();

  // Rows left incomplete are not absences. After a failure of the table
  // (its error shown) nothing more is written to it.
  wa.select(used.area());
  if (rows.failed()) return false;
  const std::vector<std::uint32_t> records = rows.records();
  if (rows.failed()) return false;
  for (std::uint32_t r : records) {
    if (store::report_failure(t, t.go_to(r))) return false;
    if (!xbase::alltrim(raw_text(t, "KIESO")).empty() && !xbase::alltrim(raw_text(t, "KIESK")).empty() &&
        !xbase::alltrim(raw_text(t, "KIESV")).empty())
      continue;
    if (!store::RECLOCK(5)) {
      store::message(std::string(store::kMatatja) + std::filesystem::path(t.path()).filename().string());
      continue;
    }
    dbf::Status s = t.delete_record();
    if (s == dbf::Status::kOk) s = t.commit();
    t.unlock_record(r);
    if (store::report_failure(t, s)) return false;
  }
  if (!t.shared() && store::report_failure(t, t.pack())) return false;
  return !store::report_failure(t, t.go_top());
}

namespace {

struct Column {
  const char* field;
  std::string heading;
  const char* picture;
};

bool employee_browse(const std::string& stem, const std::string& alias, const std::string& index,
                     const std::vector<Column>& columns) {
  const std::string who = employee_key();
  if (who.empty()) return false;
  const std::string company = store::dirs().company;
  UsedTable used(store::file_in(company, stem + ev()), alias, {store::file_in(company, index + ".ntx")});
  if (!used.ok()) return false;
  dbf::WorkAreas& wa = store::areas();
  dbf::Table& t = used.table();
  SubformFrame frame;
  wa.select(used.area());
  FilteredRows rows(
      wa, used.area(), [&](dbf::Table& x) { return raw_text(x, "SZEMSZAM") == who; },
      seek_key_if(t, "SZEMSZAM", who));
  term::Console& con = frame.console();
  con.set_color(ui::named_colour("SZINDBE"));
  con.screen().fill(4, 1, 27, 94, ' ', con.color());
  con.screen().box(4, 1, 27, 94, term::frame_double(), con.color());
  auto show_count = [&] {
    char count[24];
    std::snprintf(count, sizeof count, "(%ld)", rows.count());
    con.screen().fill(4, 80, 4, 92, static_cast<std::uint8_t>("═"_852[0]), con.color());
    con.say(4, 82, count);
  };
  show_count();
  con.say(27, 40, "ESC - kilépés"_852);
  rows.go_top();
  ui::Browse grid(con, rows, 5, 2, 26, 93);
  grid.set_colors(con.colors());
  for (const Column& c : columns) {
    const int i = t.field_index(c.field);
    if (i >= 0) grid.add_column(ui::BrowseColumn{i, c.heading, c.picture});
  }
  grid.set_handler([&](ui::Browse& b, ui::BrowseEvent e, term::Key k) {
    const ui::BrowseAction a = store::VALTFUNC(b, e, k, alias, who);
    show_count();
    return a;
  });
  // A table that could not be read has shown its error: no browse of it.
  if (rows.failed()) return false;
  grid.run();
  return true;
}

}  // namespace

bool EGYEREK() {
  std::vector<Column> cols{{"GYNEV", std::string("név"_852), "@S20"}};
  static const char* const months[] = {"K01", "K02", "K03", "K04", "K05", "K06",
                                       "K07", "K08", "K09", "K10", "K11", "K12"};
  for (const char* m : months) cols.push_back({m, {}, ""});
  cols.push_back({"VALDAT", std::string("változ_d"_852), ""});
  cols.push_back({"GYADOAZON", std::string("adóazonosító"_852), ""});
  cols.push_back({"SZULIDO", std::string("szül. idő"_852), ""});
  cols.push_back({"SZULHELY", std::string("szül. hely"_852), ""});
  cols.push_back({"EJTAJ", std::string("TAJ-szám"_852), ""});
  return employee_browse("evgyer", "evgyer", "evgy1", cols);
}

bool VEGZETT() {
  return employee_browse("vegzet", "vegzett", "vegz1",
                         {{"VEGZNEV", std::string("végzettség, szakképesítés"_852), "@S28"},
                          {"VEGZINT", std::string("intézmény"_852), "@S28"},
                          {"VEGZOKI", "okirat", "@S14"}});
}

bool MEGJ() {
  dbf::WorkAreas& wa = store::areas();
  const int area = wa.area_of("dolgozo");
  if (area == 0) return false;
  dbf::Table& d = *wa.table(area);
  const int memo = d.field_index("MEGJEGYZES");
  const std::string who = employee_key();
  if (memo < 0 || who.empty() || d.eof() || raw_text(d, "SZEMSZAM") != who) return false;
  const int before = wa.current();
  wa.select(area);
  if (!store::RECLOCK(5)) {
    store::message(store::kMatatSz);
    wa.select(before);
    return false;
  }
  term::Console& con = ui::console();
  const term::SavedRegion under = con.screen().save_all();
  const term::ColorSet colours = con.colors();
  con.set_color(ui::named_colour("SZINBE"));
  con.screen().fill(4, 2, 22, 77, ' ', con.color());
  con.screen().box(4, 2, 22, 77, term::frame_double(), con.color());
  centred(con, 5, 2, 77, "MEGJEGYZÉS"_852);
  centred(con, 21, 2, 77, "Kilépés:  CTRL-W"_852);
  xbase::Value text;
  if (store::report_failure(d, d.get(memo, text))) {
    // A note that cannot be read is not edited: storing the edit would
    // replace the text that is there.
    d.unlock_record(d.recno());
    con.set_colors(colours);
    con.screen().restore(under);
    wa.select(before);
    return false;
  }
  ui::MemoEdit m;
  m.top = 7;
  m.left = 3;
  m.bottom = 19;
  m.right = 76;
  m.text = text.str;
  m.attr = con.color();
  const std::optional<std::string> edited = ui::memo_edit(con, m);
  bool stored = true;
  if (edited && *edited != text.str) {
    stored = d.put(memo, xbase::Value::memo(*edited)) == dbf::Status::kOk && d.commit() == dbf::Status::kOk;
    if (!stored) {
      store::message(d.last_error());
      store::reread_record(d);
    }
  }
  d.unlock_record(d.recno());
  con.set_colors(colours);
  con.screen().restore(under);
  wa.select(before);
  return stored;
}

bool ISDIR(const std::string& path) {
  const int here = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (here < 0) return false;
  const bool ok = chdir(path.c_str()) == 0;
  if (ok && fchdir(here) != 0) {
    // The old directory went away while we looked: nothing better to go to.
  }
  close(here);
  return ok;
}

}  // namespace codes
