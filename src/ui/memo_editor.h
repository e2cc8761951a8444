// The text editor of memos and long texts (MEMOEDIT): lines in a window,
// the cursor moved by arrows, Home/End, PgUp/PgDn, Ctrl+PgUp/PgDn; Enter
// splits a line, Backspace and Del join lines, Ins toggles insert mode,
// Ctrl+Y deletes the line. Ctrl+W saves, Esc cancels. Lines longer than
// the window scroll sideways; nothing is wrapped, so the text comes back
// exactly as typed.
#pragma once
#include <optional>
#include <string>

#include "term/console.h"

namespace ui {

struct MemoEdit {
  int top = 0, left = 0, bottom = 0, right = 0;  // the window, inclusive
  std::string text;  // lines separated by CR LF (as memos store them)
  term::Attr attr = term::make_attr(7, 1);
  int max_length = 65000;  // longest text accepted
};

// The edited text (CR LF between lines) after Ctrl+W; nothing after Esc.
std::optional<std::string> memo_edit(term::Console& console, const MemoEdit& m);

}  // namespace ui
