#include "print/pager.h"

#include <algorithm>
#include <cmath>

#include "print/layout.h"
#include "term/keys.h"
#include "xbase/codepage.h"
#include "xbase/strings.h"

namespace print {

using namespace xbase::literals;

namespace {

class TextSink : public LayoutSink {
 public:
  void page_begin() override {
    if (pages_++ > 0) {
      std::string sep = "\xc4\xc4\xc4 " + std::to_string(pages_) + ". lap ";
      sep += std::string(96 - std::min<std::size_t>(sep.size(), 96), '\xc4');
      out.push_back(sep);
    }
    page_.assign(kLinesPerPage, std::string());
  }
  void run(const Run& r) override {
    std::string& line = page_[static_cast<std::size_t>(r.line)];
    const long first = std::lround(r.x / r.advance);
    for (std::size_t k = 0; k < r.text.size(); ++k) {
      const std::size_t col = static_cast<std::size_t>(first) + k;
      if (line.size() <= col) line.resize(col + 1, ' ');
      line[col] = r.text[k];
    }
  }
  void page_end() override {
    while (!page_.empty() && page_.back().empty()) page_.pop_back();
    out.insert(out.end(), page_.begin(), page_.end());
  }
  std::vector<std::string> out;

 private:
  std::vector<std::string> page_;
  int pages_ = 0;
};

}  // namespace

std::vector<std::string> text_lines(std::string_view print_bytes) {
  TextSink sink;
  lay_out(print_bytes, sink);
  return std::move(sink.out);
}

void page_through(term::Console& con, const std::vector<std::string>& lines, std::string_view title) {
  constexpr int kRows = 29;  // rows 0..28; row 29 is the key line
  const term::SavedRegion saved = con.screen().save_all();
  const term::Attr text = term::make_attr(7, 0);
  const term::Attr bar = term::make_attr(0, 7);
  const int count = static_cast<int>(lines.size());
  std::size_t widest = 0;
  for (const std::string& l : lines) widest = std::max(widest, l.size());
  const int max_top = std::max(0, count - kRows);
  const int max_left = std::max(0, static_cast<int>(widest) - 96);
  int top = 0, left = 0;
  for (;;) {
    con.screen().fill(0, 0, kRows - 1, 95, ' ', text);
    for (int r = 0; r < kRows && top + r < count; ++r) {
      const std::string& l = lines[static_cast<std::size_t>(top + r)];
      if (static_cast<int>(l.size()) > left) con.say(r, 0, std::string_view(l).substr(static_cast<std::size_t>(left), 96), text);
    }
    con.screen().fill(29, 0, 29, 95, ' ', bar);
    const std::string where = std::to_string(std::min(count, top + 1)) + "-" + std::to_string(std::min(count, top + kRows)) +
                              "/" + std::to_string(count) + (left > 0 ? " +" + std::to_string(left) : "");
    con.say(29, 1, std::string(title).substr(0, 40), bar);
    con.say(29, 42, where, bar);
    con.say(29, 70, "Esc - kilépés"_852, bar);
    const term::Key k = con.wait_key();
    if (k == term::K_ESC) break;
    switch (k) {
      case term::K_UP: top = std::max(0, top - 1); break;
      case term::K_DOWN: top = std::min(max_top, top + 1); break;
      case term::K_PGUP: top = std::max(0, top - kRows); break;
      case term::K_PGDN: top = std::min(max_top, top + kRows); break;
      case term::K_HOME:
      case term::K_CTRL_PGUP: top = 0, left = 0; break;
      case term::K_END:
      case term::K_CTRL_PGDN: top = max_top; break;
      case term::K_LEFT: left = std::max(0, left - 8); break;
      case term::K_RIGHT: left = std::min(max_left, left + 8); break;
      default: break;
    }
  }
  con.screen().restore(saved);
  con.drain();
}

}  // namespace print
