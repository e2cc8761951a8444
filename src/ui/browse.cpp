#include "ui/browse.h"

#include <algorithm>

#include "ui/field_editor.h"
#include "ui/nested_reader.h"
#include "xbase/codepage.h"
#include "xbase/picture.h"

namespace ui {

using namespace term;
using namespace xbase::literals;

Browse::Browse(Console& console, RowSource& source, int top, int left, int bottom, int right)
    : console_(console), source_(source), top_(top), left_(left), bottom_(bottom), right_(right) {
  colors_ = parse_colors("W/B,N/BG,N,N,N/BG");
}

namespace {

std::string cell_text(const xbase::Value& v, const std::string& picture) {
  return FieldEditor(v, picture).display_text();
}

}  // namespace

void Browse::layout() {
  if (columns_.empty())
    for (int i = 0; i < source_.field_count(); ++i) columns_.push_back({i, "", ""});
  widths_.clear();
  const bool rows = !source_.empty();
  sized_without_rows_ = !rows;
  for (auto& c : columns_) {
    if (c.heading.empty()) c.heading = source_.field_name(c.field);
    int w = static_cast<int>(c.heading.size());
    // A mask that says how wide the cell is decides even before the first
    // row exists: a browse that starts empty and gets its rows by appending
    // keeps the widths it was laid out with.
    const xbase::Picture pic = xbase::parse_picture(c.picture);
    if (pic.scroll_width > 0)
      w = std::max(w, rows ? static_cast<int>(cell_text(source_.field(c.field), c.picture).size()) : pic.scroll_width);
    else if (rows)
      w = std::max(w, static_cast<int>(cell_text(source_.field(c.field), c.picture).size()));
    else if (pic.has_template())
      w = std::max(w, static_cast<int>(pic.tmpl.size()));
    widths_.push_back(std::min(w, right_ - left_ + 1));
  }
}

int Browse::column_x(int c) const {
  int x = left_;
  for (int i = first_col_; i < c; ++i) x += widths_[static_cast<std::size_t>(i)] + 1;
  return x;
}

void Browse::make_visible() {
  if (col_ < first_col_) first_col_ = col_;
  while (first_col_ < col_ && column_x(col_) + widths_[static_cast<std::size_t>(col_)] - 1 > right_) ++first_col_;
}

void Browse::settle(int preferred_row) {
  // Put the current row at the preferred offset, or as near as the rows
  // above it allow.
  long here = source_.bookmark();
  long back = -source_.skip(-std::max(preferred_row, 0));
  top_bookmark_ = source_.bookmark();
  source_.go_to(here);
  row_ = static_cast<int>(back);
}

void Browse::draw() {
  Screen& scr = console_.screen();
  const Attr normal = colors_[ColorSlot::Standard];
  const Attr hilite = colors_[ColorSlot::Enhanced];
  make_visible();
  scr.fill(top_, left_, bottom_, right_, ' ', normal);
  const std::uint8_t line = static_cast<std::uint8_t>("─"_852[0]);
  const std::uint8_t bar = static_cast<std::uint8_t>("│"_852[0]);
  const std::uint8_t cross = static_cast<std::uint8_t>("┼"_852[0]);
  scr.fill(top_ + 1, left_, top_ + 1, right_, line, normal);
  for (int c = first_col_; c < static_cast<int>(columns_.size()); ++c) {
    int x = column_x(c);
    if (x > right_) break;
    int w = widths_[static_cast<std::size_t>(c)];
    std::string h = columns_[static_cast<std::size_t>(c)].heading;
    h.resize(static_cast<std::size_t>(std::min(w, right_ - x + 1)), ' ');
    scr.put(top_, x, h, normal);
    if (x + w <= right_) {
      scr.fill(top_, x + w, bottom_, x + w, bar, normal);
      scr.put_cell(top_ + 1, x + w, cross, normal);
    }
  }
  if (source_.empty()) return;
  const int rows = bottom_ - top_ - 1;
  long here = source_.bookmark();
  source_.go_to(top_bookmark_);
  for (int r = 0; r < rows; ++r) {
    if (r > 0 && source_.skip(1) == 0) break;
    bool current = source_.bookmark() == here;
    if (current) row_ = r;
    for (int c = first_col_; c < static_cast<int>(columns_.size()); ++c) {
      int x = column_x(c);
      if (x > right_) break;
      const BrowseColumn& col = columns_[static_cast<std::size_t>(c)];
      std::string t = cell_text(source_.field(col.field), col.picture);
      t.resize(static_cast<std::size_t>(std::min(widths_[static_cast<std::size_t>(c)], right_ - x + 1)), ' ');
      scr.put(top_ + 2 + r, x, t, current && c == col_ ? hilite : normal);
    }
  }
  source_.go_to(here);
}

void Browse::refresh() {
  if (!source_.empty()) {
    source_.go_to(source_.bookmark());
    settle(row_);
  }
  draw();
}

void Browse::move_right() {
  if (col_ + 1 < static_cast<int>(columns_.size())) ++col_;
}

bool Browse::append_row() {
  if (!source_.append()) return false;
  // Columns without a mask were as wide as their headings while there was
  // no row to measure.
  if (sized_without_rows_) layout();
  settle(bottom_ - top_ - 2);
  draw();
  return true;
}

CellEdit Browse::edit_cell(Key first, const Check& valid) {
  if (source_.empty() || columns_.empty()) return CellEdit::Cancelled;
  make_visible();
  const BrowseColumn& col = columns_[static_cast<std::size_t>(col_)];
  xbase::Value v = source_.field(col.field);
  Form form(console_);
  Field& f = form.add(cursor_row(), column_x(col_), source_.field_name(col.field), v, col.picture);
  f.colors = "N/W,N/W,N,N,N/W";
  if (valid) f.valid = valid;
  form.set_escape(true);
  form.set_confirm(true);
  if (first != K_NONE) console_.keyboard().stuff(first);
  ReadResult r = form.read();
  CellEdit result = CellEdit::Unchanged;
  if (r == ReadResult::Escaped)
    result = CellEdit::Cancelled;
  else if (form.updated())
    result = source_.set_field(col.field, v) ? CellEdit::Stored : CellEdit::NotStored;
  draw();
  return result;
}

void Browse::run() {
  NestedReader own_escape;  // Esc leaves the browse, not the form below
  layout();
  Keyboard& kb = console_.keyboard();
  kb.push_bindings();
  kb.unbind(K_PGUP);
  kb.unbind(K_PGDN);
  Screen& scr = console_.screen();
  const bool cursor_was = scr.cursor_visible();
  scr.show_cursor(false);
  const int rows = bottom_ - top_ - 1;
  if (!source_.empty()) {
    settle(0);
  }
  auto ask = [&](BrowseEvent e, Key k) -> bool {
    if (!handler_) return !(e == BrowseEvent::Key && (k == K_ESC || k == K_ENTER));
    BrowseAction a = handler_(*this, e, k);
    if (a == BrowseAction::Stop) return false;
    if (a == BrowseAction::Redraw) refresh();
    return true;
  };
  bool going = true;
  draw();
  if (source_.empty()) going = ask(BrowseEvent::Empty, K_NONE);
  while (going) {
    draw();
    Key k = console_.wait_key();
    switch (k) {
      case K_DOWN:
        if (source_.skip(1) == 0)
          going = ask(BrowseEvent::HitBottom, k);
        else
          settle(std::min(row_ + 1, rows - 1));
        break;
      case K_UP:
        if (source_.skip(-1) == 0)
          going = ask(BrowseEvent::HitTop, k);
        else
          settle(std::max(row_ - 1, 0));
        break;
      case K_PGDN:
        if (source_.skip(rows) == 0) going = ask(BrowseEvent::HitBottom, k);
        else settle(row_);
        break;
      case K_PGUP:
        if (source_.skip(-rows) == 0) going = ask(BrowseEvent::HitTop, k);
        else settle(row_);
        break;
      case K_CTRL_PGUP:
        source_.go_top();
        settle(0);
        break;
      case K_CTRL_PGDN:
        source_.go_bottom();
        settle(rows - 1);
        break;
      case K_LEFT: col_ = std::max(0, col_ - 1); break;
      case K_RIGHT: move_right(); break;
      case K_HOME: col_ = 0; break;
      case K_END: col_ = std::max(0, static_cast<int>(columns_.size()) - 1); break;
      default:
        if (is_left_click(k)) {
          int r = mouse_row(k) - top_ - 2, x = mouse_col(k);
          if (r >= 0 && r < rows && x >= left_ && x <= right_ && !source_.empty()) {
            long moved = source_.skip(r - row_);
            row_ += static_cast<int>(moved);
            for (int c = first_col_; c < static_cast<int>(columns_.size()); ++c)
              if (x >= column_x(c) && x < column_x(c) + widths_[static_cast<std::size_t>(c)] + 1) col_ = c;
            settle(row_);
          }
          break;
        }
        going = ask(BrowseEvent::Key, k);
        break;
    }
  }
  kb.restore_bindings();
  scr.show_cursor(cursor_was);
}

}  // namespace ui
