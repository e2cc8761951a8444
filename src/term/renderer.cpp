#include "term/renderer.h"

#include <array>

#include "xbase/codepage.h"

namespace term {

namespace {

// The UTF-8 form of every code page 852 byte, as the screen shows it (box
// drawing and the DOS glyphs of the control codes included).
const std::array<std::string, 256>& glyphs() {
  static const std::array<std::string, 256> table = [] {
    std::array<std::string, 256> t;
    for (int b = 0; b < 256; ++b) {
      char32_t u = b == 0 ? U' ' : xbase::cp852_to_unicode(static_cast<unsigned char>(b));
      xbase::append_utf8(t[static_cast<std::size_t>(b)], u);
    }
    return t;
  }();
  return table;
}

// DOS colour order (blue = 1, red = 4) to ANSI order (red = 1, blue = 4).
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

void Renderer::move_to(std::string& out, int row, int col) {
  if (row == cur_row_ && col == cur_col_) return;
  out += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
  cur_row_ = row;
  cur_col_ = col;
}

void Renderer::set_attr(std::string& out, Attr a) {
  if (pen_ == a) return;
  int fg = attr_fg(a), bg = attr_bg(a);
  // Bright colours use the aixterm codes (90-97, 100-107), so a bright
  // background never turns into blinking.
  out += "\x1b[0;" + std::to_string((fg & 8 ? 90 : 30) + kAnsi[fg & 7]) + ";" +
         std::to_string((bg & 8 ? 100 : 40) + kAnsi[bg & 7]) + "m";
  pen_ = a;
}

std::string Renderer::frame(const Screen& s) {
  std::string out;
  last_ = {};
  if (!valid_) {
    out += "\x1b[0m\x1b[H";
    cur_row_ = 0;
    cur_col_ = 0;
    pen_ = -1;
  }
  const auto& g = glyphs();
  for (int r = 0; r < Screen::kRows; ++r) {
    for (int c = 0; c < Screen::kCols; ++c) {
      const Cell& cell = s.at(r, c);
      if (valid_ && cell == shown_.at(r, c)) continue;
      move_to(out, r, c);
      set_attr(out, cell.attr);
      out += g[cell.ch];
      ++last_.cells;
      // At the right edge the terminal's cursor stays put (pending wrap);
      // force a move before the next cell.
      cur_col_ = c + 1 < Screen::kCols ? c + 1 : -1;
    }
  }
  if (s.cursor_visible()) {
    move_to(out, s.cursor_row(), s.cursor_col());
  }
  if (!valid_ || s.cursor_visible() != cursor_visible_) {
    out += s.cursor_visible() ? "\x1b[?25h" : "\x1b[?25l";
    cursor_visible_ = s.cursor_visible();
  }
  if (!valid_ || s.insert_cursor() != insert_cursor_) {
    // DECSCUSR: 2 a steady block, 4 a steady underline.
    out += s.insert_cursor() ? "\x1b[2 q" : "\x1b[4 q";
    insert_cursor_ = s.insert_cursor();
  }
  shown_ = s;
  valid_ = true;
  last_.bytes = out.size();
  return out;
}

}  // namespace term
