#include "payroll/entry_cost_centres.h"

#include <cmath>
#include <optional>
#include <string>

#include "codes/table_use.h"
#include "codes/tables.h"
#include "dbf/names.h"
#include "payroll/tax.h"
#include "store/access.h"
#include "store/messages.h"
#include "store/session.h"
#include "ui/browse.h"
#include "ui/dialogs.h"
#include "ui/form.h"
#include "ui/named_values.h"
#include "ui/session.h"
#include "xbase/codepage.h"
#include "xbase/number.h"
#include "xbase/picture.h"
#include "xbase/strings.h"

namespace payroll {

using namespace xbase::literals;

namespace {

constexpr int kTop = 5, kLine = 18, kSumRow = 19;

std::string trimmed(std::string_view s) { return std::string(xbase::alltrim(s)); }

std::string leorak_path() {
  return store::file_in(store::dirs().company, "leorak" + trimmed(store::text_value("EV")));
}

double num(dbf::Table& t, std::string_view field) {
  const int i = t.field_index(field);
  xbase::Value v;
  if (i < 0 || t.get(i, v) != dbf::Status::kOk) return 0;
  return v.type == xbase::Type::Num ? v.num : 0;
}

dbf::Status put_num(dbf::Table& t, std::string_view field, double value) {
  const int i = t.field_index(field);
  return i >= 0 ? t.put(i, xbase::Value::number(value)) : dbf::Status::kOk;
}

// Shows the table's last error.
void show_error(const dbf::Table& t) { store::message(t.last_error()); }

// The hours a percentage share is taken of: LEORA, or the days worked at
// the employee's daily hours when no hours are entered.
double share_hours(int decimals) {
  const double leora = buf_num("LEORA");
  return leora != 0 ? leora : xbase::round_half_away(buf_num("LENAP") * emp_num("MIDO"), decimals);
}

// A row's amount from its hours and percentage, as the mode computes it.
dbf::Status recompute(dbf::Table& t, CostMode mode) {
  if (mode == CostMode::kHours)
    return put_num(t, "TFT", xbase::round_half_away(emp_num("ORABER") * num(t, "ORA") * num(t, "TSZAZ") / 100, 0));
  if (mode == CostMode::kPercent) {
    const dbf::Status s = put_num(t, "TFT", xbase::round_half_away(buf_num("ALAPBER") * num(t, "TSZAZ") / 100, 0));
    if (s != dbf::Status::kOk) return s;
    return put_num(t, "ORA", xbase::round_half_away(share_hours(0) * num(t, "TSZAZ") / 100, 0));
  }
  return dbf::Status::kOk;
}

struct Sums {
  double ora = 0, tszaz = 0, tft = 0;
};

class Window {
 public:
  Window(CostMode mode, store::UsedTable& used)
      : mode_(mode), used_(used), t_(used.table()), who_(xbase::padr(buf_text("SZEMSZAM"), 12)),
        ho_(xbase::padr(store::text_value("HO"), 2)),
        rows_(store::areas(), used.area(),
              [this](dbf::Table& x) { return codes::raw_text(x, "SZEMSZAM") == who_ && codes::raw_text(x, "HONAP") == ho_; }) {
  }
  void run();

 private:
  int left() const { return mode_ == CostMode::kAmount ? 46 : 36; }
  static constexpr int kRight = 78;
  // Nothing, with the table's error shown, when a row could not be read.
  std::optional<Sums> sums();
  void show_sums();
  void fill_rows();
  bool agrees(Sums s);
  void clean_up();

  CostMode mode_;
  store::UsedTable& used_;
  dbf::Table& t_;
  std::string who_, ho_;
  codes::FilteredRows rows_;
};

std::optional<Sums> Window::sums() {
  Sums s;
  for (std::uint32_t r : rows_.records()) {
    if (t_.go_to(r) != dbf::Status::kOk) {
      show_error(t_);
      return std::nullopt;
    }
    s.ora += num(t_, "ORA");
    s.tszaz += num(t_, "TSZAZ");
    s.tft += num(t_, "TFT");
  }
  return s;
}

void Window::show_sums() {
  term::Console& con = ui::console();
  const std::optional<Sums> sum = sums();
  if (!sum) return;
  const Sums& s = *sum;
  std::string line = std::string("ö"_852) + std::string(11, ' ');
  if (mode_ == CostMode::kHours) line += xbase::transform(xbase::Value::number(s.ora), "9999.9") + " ";
  if (mode_ == CostMode::kPercent) line += xbase::transform(xbase::Value::number(s.tszaz), "999.99") + " ";
  line += xbase::transform(xbase::Value::number(s.tft), "999999999");
  con.say(kSumRow, left() + 1, xbase::padr(line, kRight - left() - 1));
}

// The employee's first row of the month when there is none, then blank
// rows until there are ten to type into.
// A row that could not be filled stops it with the table's error shown.
void Window::fill_rows() {
  dbf::Status put = dbf::Status::kOk;  // the first put that failed
  const auto fill = [&](dbf::Table& r, bool first) {
    const auto keep = [&put](dbf::Status s) {
      if (put == dbf::Status::kOk) put = s;
    };
    keep(r.put(r.field_index("SZEMSZAM"), xbase::Value::text(who_)));
    keep(r.put(r.field_index("HONAP"), xbase::Value::text(ho_)));
    if (mode_ == CostMode::kHours) keep(put_num(r, "TSZAZ", 100));
    if (!first) return;
    keep(r.put(r.field_index("BKTGH"), xbase::Value::text(emp_text("BKTGH"))));
    keep(put_num(r, "TSZAZ", 100));
    keep(put_num(r, "ORA", share_hours(1)));
    keep(mode_ == CostMode::kAmount ? put_num(r, "TFT", buf_num("ALAPBER")) : recompute(r, mode_));
  };
  const auto append = [&](bool first) {
    if (!store::append_locked([&](dbf::Table& r) { fill(r, first); })) return false;
    if (put == dbf::Status::kOk) return true;
    show_error(t_);
    return false;
  };
  if (rows_.count() == 0 && !append(true)) return;
  for (long n = rows_.count(); n < 10; ++n)
    if (!append(false)) return;
}

bool Window::agrees(Sums s) {
  if (mode_ == CostMode::kHours) return s.ora == buf_num("LEORA");
  if (mode_ == CostMode::kAmount) return s.tft == buf_num("ALAPBER");
  if (s.tszaz != 100) return false;
  const double diff = buf_num("ALAPBER") - s.tft;
  if (diff != 0 && std::abs(diff) < 2) {
    const std::vector<std::uint32_t> recs = rows_.records();
    if (!recs.empty()) {
      dbf::Status s = t_.go_to(recs.front());
      if (s == dbf::Status::kOk &&
          !store::write_locked([&](dbf::Table& r) { s = put_num(r, "TFT", num(r, "TFT") + diff); }))
        return false;  // not stored: shown by write_locked
      if (s != dbf::Status::kOk) show_error(t_);
    }
  }
  return true;
}

// Rows with neither hours (percentage) nor amount are not rows at all.
void Window::clean_up() {
  const char* measure = mode_ == CostMode::kPercent ? "TSZAZ" : "ORA";
  dbf::Status s = t_.go_top();
  for (; s == dbf::Status::kOk && !t_.eof(); s = t_.skip(1)) {
    if (num(t_, measure) != 0 || num(t_, "TFT") != 0) continue;
    const std::uint32_t r = t_.recno();
    if (!store::RECLOCK(5)) {
      store::message(store::kMatatSz);
      continue;
    }
    const dbf::Status deleted = t_.delete_record();
    t_.unlock_record(r);
    if (deleted != dbf::Status::kOk) {
      show_error(t_);
      return;
    }
  }
  if (s != dbf::Status::kOk) {
    show_error(t_);  // a row that cannot be read: no pack over it either
    return;
  }
  if (!t_.shared() && t_.pack() != dbf::Status::kOk) show_error(t_);
}

void Window::run() {
  term::Console& con = ui::console();
  const term::SavedRegion saved = con.screen().save_all();
  const term::ColorSet colours = con.colors();
  dbf::WorkAreas& wa = store::areas();
  const int before = wa.current();
  wa.select(used_.area());
  fill_rows();
  con.set_color(ui::named_colour("SZINDBE"));
  const int bottom = term::Screen::kRows - 3;
  con.screen().fill(kTop, left(), bottom, kRight, ' ', con.color());
  con.screen().box(kTop, left(), bottom, kRight, term::frame_single(), con.color());
  con.screen().fill(kLine, left() + 1, kLine, kRight - 1, static_cast<std::uint8_t>("─"_852[0]), con.color());
  for (;;) {
    show_sums();
    rows_.go_top();
    ui::Browse grid(con, rows_, kTop + 1, left() + 1, kLine - 1, kRight - 1);
    grid.set_colors(con.colors());
    grid.add_column({t_.field_index("BKTGH"), std::string("Költséghely"_852), "@!"});
    if (mode_ == CostMode::kHours) grid.add_column({t_.field_index("ORA"), std::string("  óra "_852), "9999.9"});
    if (mode_ != CostMode::kAmount) grid.add_column({t_.field_index("TSZAZ"), "  % ", "999.99"});
    grid.add_column({t_.field_index("TFT"), "    Ft", "999999999"});
    grid.set_handler([&](ui::Browse& b, ui::BrowseEvent ev, term::Key k) {
      if (ev != ui::BrowseEvent::Key) return ui::BrowseAction::Continue;
      if (k == term::K_ESC) return ui::BrowseAction::Stop;
      if (k != term::K_ENTER && k != term::K_F1 && !(k >= 32 && k <= 163)) return ui::BrowseAction::Continue;
      const std::string field = xbase::upper(b.source().field_name(b.current_column().field));
      ui::Check valid;
      if (field == "BKTGH")
        valid = [](ui::Form& f) { return codes::find("KBKTGH", f.current()->var->str) != codes::kNotFound; };
      const ui::CellEdit r = b.edit_cell(k == term::K_ENTER || k == term::K_F1 ? term::K_NONE : k, valid);
      if (r == ui::CellEdit::NotStored) store::message(store::kMatatSz);
      if (r == ui::CellEdit::Stored) {
        dbf::Status s = dbf::Status::kOk;
        // A failed lock or write is shown by write_locked itself.
        if (store::write_locked([&](dbf::Table& row) { s = recompute(row, mode_); }) && s != dbf::Status::kOk)
          show_error(t_);
        show_sums();
      }
      if (r == ui::CellEdit::Stored || r == ui::CellEdit::Unchanged) b.move_right();
      return ui::BrowseAction::Redraw;
    });
    grid.run();
    const std::optional<Sums> s = sums();
    if (!s || agrees(*s)) break;  // rows that cannot be read cannot be made to agree
    con.say(20, left() + 1, "Nem egyezik! "_852);
    con.refresh();
    con.wait_key();
    con.say(20, left() + 1, std::string(13, ' '));
  }
  clean_up();
  wa.select(before);
  con.set_colors(colours);
  con.screen().restore(saved);
}

}  // namespace

std::optional<CostMode> cost_window_mode(std::string_view name) {
  if (!ui::named_flag("CKTGOSZT") || ui::named_flag("CTELJ")) return std::nullopt;
  const std::string form = trimmed(emp_text("BERFORMA"));
  if (name == "XLEORA" && form == "2") return CostMode::kHours;
  if (name == "XEGYEBBER" && form == "1" && ui::named_flag("SZOSZT")) return CostMode::kPercent;
  if (name == "XALAPBER" && form == "3") return CostMode::kAmount;
  return std::nullopt;
}

void install_cost_centre_keys(term::Keyboard& kb) {
  term::Keyboard::Handler before;
  if (const term::Keyboard::Handler* h = kb.binding(term::K_F1)) before = *h;
  kb.bind(term::K_F1, [before](term::Key k) {
    ui::Form* form = ui::Form::active();
    const std::optional<CostMode> mode =
        form && form->current() ? cost_window_mode(form->current()->name) : std::nullopt;
    if (!mode || dbf::find_existing(leorak_path() + ".dbf").empty()) {
      if (before) before(k);
      return;
    }
    store::UsedTable used(leorak_path(), "leorak");
    if (!used.ok()) return;
    Window(*mode, used).run();
    form->show_all();
  });
}

}  // namespace payroll
