// Turns screen frames into terminal output: ECMA-48 / xterm escape sequences
// and UTF-8. It remembers what the terminal shows and sends only the cells
// that changed, so a one-field edit costs a few dozen bytes, not a screen.
#pragma once
#include <cstddef>
#include <string>

#include "term/screen.h"

namespace term {

struct RenderStats {
  std::size_t bytes = 0;  // bytes of output produced
  std::size_t cells = 0;  // cells (re)written
};

class Renderer {
 public:
  // The output that makes the terminal show `s`; the first frame (and the
  // one after invalidate()) redraws everything.
  std::string frame(const Screen& s);
  void invalidate() { valid_ = false; }
  const RenderStats& last() const { return last_; }

 private:
  void move_to(std::string& out, int row, int col);
  void set_attr(std::string& out, Attr a);

  Screen shown_;
  bool valid_ = false;
  // Where the terminal's cursor and pen are while a frame is built.
  int cur_row_ = -1, cur_col_ = -1;
  int pen_ = -1;
  bool cursor_visible_ = true;
  bool insert_cursor_ = false;
  RenderStats last_;
};

}  // namespace term
