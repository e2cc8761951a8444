/*
 * Builds an index on the current table, with a progress bar when a console is present. With a
 * console, rows 27 to 29 are saved, a framed box in the SZINHELP colour is drawn, and each
 * progress report redraws the bar to the width INDMUT gives. The rows are then restored whether
 * the build succeeded or failed.
 */
#include "store/boxindex.h"

#include <algorithm>

#include "store/access.h"
#include "store/session.h"
#include "term/color.h"
#include "ui/session.h"
#include "xbase/codepage.h"

namespace store {
namespace {

using namespace xbase::literals;

term::Attr help_colour() {
  std::string spec = text_value("SZINHELP", "n/bg");
  return term::parse_colors(spec)[term::ColorSlot::Standard];
}

}  // namespace

int INDMUT(std::uint64_t calls, std::uint64_t total) {
  if (total == 0) return 0;
  // With one report per 100 records, 25 reports over 5000 records give p = 50, so (50+1)/2 = 25
  // blocks.
  const std::uint64_t p = calls * 10000 / total;
  if (p == 0) return 0;
  // c counts hundreds of records, so p is the percentage done; the bar is
  // 50 blocks wide.
  return static_cast<int>(std::min<std::uint64_t>((p + 1) / 2, 50));
}

dbf::Status BOXINDEX(std::string_view title, std::string_view key, const std::string& file, bool unique,
                     std::string* error) {
  std::string own;
  // A local string stands in when no error is given, so the code below can always write one.
  if (error == nullptr) error = &own;
  error->clear();
  dbf::Table* t = current_table();
  if (!t) {
    *error = "no table open for " + file;
    return dbf::Status::kInvalid;
  }
  dbf::Status st = dbf::Status::kOk;
  if (!ui::has_console()) {
    st = t->create_index(file, key, "", unique, {}, error);
    if (st != dbf::Status::kOk && error->empty()) *error = t->last_error();
    return st;
  }

  term::Console& con = ui::console();
  term::Screen& s = con.screen();
  // Saves all three rows across the full width, so restore() puts back exactly what the box
  // covers.
  const term::SavedRegion saved = s.save(27, 0, 29, term::Screen::kCols - 1);
  const term::Attr colour = help_colour();
  s.box(27, 15, 29, 66, std::string(term::frame_single()) + std::string("░"_852), colour);
  s.put(27, 28, " " + std::string(title) + " ", colour);
  con.refresh();
  std::uint64_t calls = 0;
  const term::Attr bar = term::make_attr(1, 3);  // blue on cyan
  // The first argument of each report is ignored. Only the count of calls and the total drive the
  // bar.
  auto progress = [&](std::uint64_t, std::uint64_t total) {
    ++calls;
    const int blocks = INDMUT(calls, total);
    if (blocks > 0) {
      s.put(28, 16, std::string(static_cast<std::size_t>(blocks), '\xDB'), bar);
      con.refresh();
    }
  };
  st = t->create_index(file, key, "", unique, progress, error);
  if (st != dbf::Status::kOk && error->empty()) *error = t->last_error();
  s.restore(saved);
  con.refresh();
  return st;
}

}  // namespace store
