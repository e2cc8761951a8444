#include "ui/calendar.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <string>

#include "xbase/codepage.h"
#include "xbase/date.h"
#include "xbase/functions.h"

using namespace xbase::literals;
using namespace term;

namespace ui {

namespace {

constexpr int kHeight = 9;
constexpr int kWidth = 33;
constexpr Attr kBox = make_attr(0, 3);        // black on cyan
constexpr Attr kHoliday = make_attr(4, 3);    // red on cyan
constexpr Attr kHiHoliday = make_attr(15, 4); // white on red
constexpr Attr kHiDay = make_attr(15, 1);     // white on blue

std::string month_name(int m) {
  static const std::array<std::string_view, 12> names{
      "Január"_852,  "Február"_852,   "Március"_852,    "Április"_852, "Május"_852,    "Június"_852,
      "Július"_852,  "Augusztus"_852, "Szeptember"_852, "Október"_852, "November"_852, "December"_852};
  return std::string(names[static_cast<std::size_t>(m - 1)]);
}

// The same day of the month `delta` months on, limited to that month's last
// day (31 January + one month is the last day of February).
std::int32_t add_months(std::int32_t day, int delta) {
  xbase::Ymd d = xbase::split_date(day);
  int months = d.y * 12 + (d.m - 1) + delta;
  int y = months / 12, m = months % 12 + 1;
  if (y < 1 || y > 9999) return day;
  return xbase::make_date(y, m, std::min(d.d, xbase::days_in_month(y, m)));
}

struct Calendar {
  Console& con;
  int row, col;
  std::int32_t shown_month = 0;  // the first of the month drawn

  // The cell of a day of the month drawn: weeks run from Sunday.
  void cell_of(std::int32_t day, int* r, int* c) const {
    int first_dow = xbase::dow(shown_month);
    int index = (first_dow - 1) + static_cast<int>(day - shown_month);
    *r = row + 2 + index / 7;
    *c = col - 1 + 4 * (index % 7 + 1);
  }
  // The day drawn at (r, c), or 0.
  std::int32_t day_at(int r, int c) const {
    xbase::Ymd m = xbase::split_date(shown_month);
    for (int d = 1; d <= xbase::days_in_month(m.y, m.m); ++d) {
      std::int32_t day = shown_month + d - 1;
      int dr, dc;
      cell_of(day, &dr, &dc);
      if (r == dr && c >= dc && c < dc + 3) return day;
    }
    return 0;
  }
  void draw_day(std::int32_t day, bool current) {
    int r, c;
    cell_of(day, &r, &c);
    bool holiday = calendar_holiday(day);
    char buf[4];
    std::snprintf(buf, sizeof buf, "%3d", xbase::split_date(day).d);
    Attr a = current ? (holiday ? kHiHoliday : kHiDay) : (holiday ? kHoliday : kBox);
    con.say(r, c, buf, a);
  }
  void draw_month(std::int32_t current) {
    Screen& s = con.screen();
    xbase::Ymd d = xbase::split_date(current);
    shown_month = xbase::make_date(d.y, d.m, 1);
    s.fill(row + 1, col + 1, row + kHeight - 2, col + kWidth - 2, ' ', kBox);
    s.box(row, col, row + kHeight - 1, col + kWidth - 1, frame_double(), kBox);
    char year[8];
    std::snprintf(year, sizeof year, "%04d", d.y);
    std::string title = "  " + std::string(year) + "  " + month_name(d.m) + "  ";
    con.say(row, col + (kWidth - static_cast<int>(title.size())) / 2, title, kBox);
    static const std::array<const char*, 7> heads{"  V", "  H", "  K", " Sz", " Cs", "  P", " Sz"};
    for (int i = 0; i < 7; ++i) {
      Attr a = i == 0 ? make_attr(12, 3) : i == 6 ? make_attr(10, 3) : make_attr(15, 3);
      con.say(row + 1, col + 3 + 4 * i, heads[static_cast<std::size_t>(i)], a);
    }
    for (int i = 1; i <= xbase::days_in_month(d.y, d.m); ++i) {
      std::int32_t day = shown_month + i - 1;
      draw_day(day, day == current);
    }
  }
  void key_help() {
    Screen& s = con.screen();
    int left = s.cursor_col() < 40 ? 40 : 0;
    SavedRegion under = s.save(1, left, 22, left + 39);
    s.fill(1, left, 22, left + 39, ' ', kBox);
    s.box(1, left, 22, left + 39, frame_double(), kBox);
    static const std::array<const char*, 20> lines{
        "        Navigation Keys",
        "",
        " Left arrow    one day back",
        " Right arrow   one day forward",
        " Up arrow      one week back",
        " Down arrow    one week forward",
        " PgUp          one month back",
        " PgDn          one month forward",
        " -             one year back",
        " +             one year forward",
        " Home          today",
        " F1            this help",
        " Mouse click   that day",
        "",
        nullptr,  // divider (row 15)
        "        Return Keys",
        " Enter         the highlighted date",
        " Esc           the starting date",
        " Double click  that day",
        nullptr,  // divider (row 20)
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
      int r = 2 + static_cast<int>(i);
      if (lines[i] == nullptr) {
        s.put(r, left, "\xcc" + std::string(38, '\xcd') + "\xb9", kBox);  // ╠═╣ in code page 852
      } else {
        con.say(r, left + 1, lines[i], kBox);
      }
    }
    con.say(21, left + 1, "    Press <Esc> or <F1> when done", kBox);
    for (;;) {
      Key k = con.wait_key();
      if (k == K_ESC || k == K_F1) break;
    }
    s.restore(under);
  }
};

}  // namespace

bool calendar_holiday(std::int32_t day) {
  // UNNEP belongs to the calendar tables; it is reached through the
  // expression registry so that this popup works before (and without) them.
  // Without it only Sundays are marked.
  if (const xbase::FunctionDef* f = xbase::Functions::global().find("UNNEP")) {
    if (f->fn && f->min_args <= 1 && f->max_args >= 1) {
      xbase::Value arg = xbase::Value::day(day);
      const xbase::Value* argv[] = {&arg};
      xbase::Value out;
      try {
        f->fn(xbase::Args(argv, 1, "UNNEP"), out);
        if (out.type == xbase::Type::Logical) return out.log;
      } catch (...) {
        // A failing holiday look-up must not take the popup down.
      }
    }
  }
  return xbase::dow(day) == 1;
}

int calendar_top(int field_row) { return field_row <= 13 ? field_row + 1 : field_row - 9; }
int calendar_left(int field_col) { return std::clamp(field_col - 12, 1, 47); }

std::int32_t POPUPCAL(Console& con, int row, int col, std::int32_t date, bool* cancelled) {
  Screen& s = con.screen();
  const SavedRegion under = s.save(row, col, row + kHeight - 1, col + kWidth - 1);
  const ColorSet colours = con.colors();
  const bool cursor_was = s.cursor_visible();
  const int cur_row = s.cursor_row(), cur_col = s.cursor_col();
  s.show_cursor(false);
  if (cancelled) *cancelled = false;

  Calendar cal{con, row, col};
  std::int32_t current = date != 0 ? date : xbase::today();
  cal.draw_month(current);
  std::int32_t result = current;
  for (;;) {
    Key k = con.wait_key();
    std::int32_t next = current;
    bool done = false, esc = false;
    if (is_mouse(k)) {
      int r = mouse_row(k), c = mouse_col(k);
      MouseButton b = mouse_button(k);
      std::int32_t day = cal.day_at(r, c);
      if (b == MouseButton::Right || (b == MouseButton::LeftDouble && r == row && c == col)) {
        esc = true;
      } else if (day != 0 && b == MouseButton::Left) {
        next = day;
      } else if (day != 0 && b == MouseButton::LeftDouble) {
        next = day;
        done = true;
      } else if (is_left_click(k) && r == row + 7) {
        // The last row's free cells act as year and month buttons.
        if (c >= col + 4 && c <= col + 9) next = add_months(current, -12);
        else if (c >= col + 11 && c <= col + 15) next = add_months(current, -1);
        else if (c >= col + 17 && c <= col + 21) next = add_months(current, 1);
        else if (c >= col + 23 && c <= col + 28) next = add_months(current, 12);
      }
    } else {
      switch (k) {
        case K_LEFT: next = current - 1; break;
        case K_RIGHT: next = current + 1; break;
        case K_UP: next = current - 7; break;
        case K_DOWN: next = current + 7; break;
        case K_PGUP: next = add_months(current, -1); break;
        case K_PGDN: next = add_months(current, 1); break;
        case '-': next = add_months(current, -12); break;
        case '+': next = add_months(current, 12); break;
        case K_HOME: next = xbase::today(); break;
        case K_F1: cal.key_help(); break;
        case K_ENTER: done = true; break;
        case K_ESC: esc = true; break;
        default: break;
      }
    }
    if (esc) {
      result = date;
      if (cancelled) *cancelled = true;
      break;
    }
    if (next <= 0) next = current;  // never before the first representable day
    if (next != current) {
      xbase::Ymd a = xbase::split_date(current), b = xbase::split_date(next);
      if (a.y != b.y || a.m != b.m) {
        cal.draw_month(next);
      } else {
        cal.draw_day(current, false);
        cal.draw_day(next, true);
      }
      current = next;
    }
    if (done) {
      result = current;
      break;
    }
  }
  s.restore(under);
  con.set_colors(colours);
  s.show_cursor(cursor_was);
  s.set_cursor(cur_row, cur_col);
  return result;
}

FieldExit GETCALENDARREADER(Form& form) {
  Keyboard& kb = form.console().keyboard();
  // F1 belongs to the calendar while the field is edited.
  std::optional<Keyboard::Handler> f1;
  if (const Keyboard::Handler* h = kb.binding(K_F1)) f1 = *h;
  kb.unbind(K_F1);

  auto filter = [](Form& f, Key k) {
    FieldEditor* ed = f.editor();
    if (ed == nullptr || ed->type() != xbase::Type::Date) return false;
    xbase::Value typed;
    const bool valid = ed->value(&typed);
    if (k != K_F1 && !(k == K_ENTER && !valid)) return false;
    const Field& fld = *f.current();
    // The calendar starts on what the field held when it was entered.
    ed->undo();
    xbase::Value entered;
    std::int32_t start = ed->value(&entered) ? entered.date : 0;
    bool cancelled = false;
    std::int32_t chosen = POPUPCAL(f.console(), calendar_top(fld.row), calendar_left(fld.col), start, &cancelled);
    ed->reset(xbase::Value::day(chosen));
    if (!cancelled) f.console().keyboard().stuff(K_ENTER);
    return true;
  };
  FieldExit exit = form.edit_field(filter);
  if (f1) kb.bind(K_F1, *f1);
  return exit;
}

}  // namespace ui
