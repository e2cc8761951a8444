#include "ui/memo_editor.h"

#include <algorithm>
#include <vector>

#include "ui/line_input.h"
#include "ui/nested_reader.h"

namespace ui {

using namespace term;

namespace {

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // CR LF is a line break; so is the soft break (0x8D 0x0A) of old memos.
    if ((c == '\r' || c == '\x8D') && i + 1 < text.size() && text[i + 1] == '\n') {
      lines.emplace_back();
      ++i;
    } else if (c == '\n') {
      lines.emplace_back();
    } else {
      lines.back().push_back(c);
    }
  }
  return lines;
}

std::string join_lines(const std::vector<std::string>& lines) {
  std::string s;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) s += "\r\n";
    s += lines[i];
  }
  return s;
}

std::size_t total_size(const std::vector<std::string>& lines) {
  std::size_t n = 0;
  for (const auto& l : lines) n += l.size() + 2;
  return n;
}

}  // namespace

std::optional<std::string> memo_edit(Console& console, const MemoEdit& m) {
  std::vector<std::string> lines = split_lines(m.text);
  const int rows = m.bottom - m.top + 1, cols = m.right - m.left + 1;
  if (rows <= 0 || cols <= 0) return std::nullopt;
  NestedReader own_escape;  // Esc leaves the editor, not the form below
  int y = 0, x = 0;  // cursor in the text
  int first_row = 0, first_col = 0;
  bool insert = true;
  Screen& scr = console.screen();
  const bool cursor_was = scr.cursor_visible();
  scr.show_cursor(true);
  std::optional<std::string> result;
  for (;;) {
    y = std::clamp(y, 0, static_cast<int>(lines.size()) - 1);
    x = std::clamp(x, 0, static_cast<int>(lines[static_cast<std::size_t>(y)].size()));
    if (y < first_row) first_row = y;
    if (y >= first_row + rows) first_row = y - rows + 1;
    if (x < first_col) first_col = x;
    if (x >= first_col + cols) first_col = x - cols + 1;
    for (int r = 0; r < rows; ++r) {
      std::string t;
      int li = first_row + r;
      if (li < static_cast<int>(lines.size())) {
        const std::string& l = lines[static_cast<std::size_t>(li)];
        if (first_col < static_cast<int>(l.size())) t = l.substr(static_cast<std::size_t>(first_col));
      }
      t.resize(static_cast<std::size_t>(cols), ' ');
      scr.put(m.top + r, m.left, t, m.attr);
    }
    scr.set_cursor(m.top + y - first_row, m.left + x - first_col);
    Key k = console.wait_key();
    if (console.keyboard().run_binding(k)) continue;
    std::string& line = lines[static_cast<std::size_t>(y)];
    switch (k) {
      case K_CTRL_W: result = join_lines(lines); break;
      case K_ESC: break;
      case K_UP: --y; break;
      case K_DOWN: ++y; break;
      case K_LEFT:
        if (x > 0) --x;
        else if (y > 0) x = static_cast<int>(lines[static_cast<std::size_t>(--y)].size());
        break;
      case K_RIGHT:
        if (x < static_cast<int>(line.size())) ++x;
        else if (y + 1 < static_cast<int>(lines.size())) ++y, x = 0;
        break;
      case K_HOME: x = 0; break;
      case K_END: x = static_cast<int>(line.size()); break;
      case K_PGUP: y -= rows; break;
      case K_PGDN: y += rows; break;
      case K_CTRL_PGUP: y = 0, x = 0; break;
      case K_CTRL_PGDN: y = static_cast<int>(lines.size()) - 1, x = static_cast<int>(lines.back().size()); break;
      case K_INS: insert = !insert; break;
      case K_ENTER: {
        if (total_size(lines) + 2 > static_cast<std::size_t>(m.max_length)) break;
        std::string tail = line.substr(static_cast<std::size_t>(x));
        line.erase(static_cast<std::size_t>(x));
        lines.insert(lines.begin() + y + 1, tail);
        ++y;
        x = 0;
        break;
      }
      case K_BS:
        if (x > 0) {
          line.erase(static_cast<std::size_t>(--x), 1);
        } else if (y > 0) {
          std::string& prev = lines[static_cast<std::size_t>(y - 1)];
          x = static_cast<int>(prev.size());
          prev += line;
          lines.erase(lines.begin() + y);
          --y;
        }
        break;
      case K_DEL:
        if (x < static_cast<int>(line.size()))
          line.erase(static_cast<std::size_t>(x), 1);
        else if (y + 1 < static_cast<int>(lines.size())) {
          line += lines[static_cast<std::size_t>(y + 1)];
          lines.erase(lines.begin() + y + 1);
        }
        break;
      case K_CTRL_Y:
        if (lines.size() > 1)
          lines.erase(lines.begin() + y);
        else
          line.clear();
        x = 0;
        break;
      default:
        if (is_text_char(k)) {
          if (insert || x >= static_cast<int>(line.size())) {
            if (total_size(lines) + 1 > static_cast<std::size_t>(m.max_length)) break;
            line.insert(line.begin() + x, static_cast<char>(k));
          } else {
            line[static_cast<std::size_t>(x)] = static_cast<char>(k);
          }
          ++x;
        }
        break;
    }
    if (k == K_CTRL_W || k == K_ESC) break;
  }
  scr.show_cursor(cursor_was);
  return result;
}

}  // namespace ui
