// Where the characters of a print file land on paper. A print file is code
// page 852 text with the control strings of either printer language (ESC/P
// or PCL) mixed in; this reads it the way the printers did: 6 lines per
// inch on 66-line pages, pitch switches, carriage return and backspace
// (overstrike), tabs, form feed, and a new page when a page is full.
// Sequences it does not know are skipped with their parameters, never
// printed as text. The PDF renderer and the screen pager both draw from it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace print {

// The page: A4 in points, 66 lines of 12 points (6 per inch) from the top
// margin, text from the left margin.
inline constexpr double kPageWidth = 595.276;
inline constexpr double kPageHeight = 841.890;
inline constexpr int kLinesPerPage = 66;
inline constexpr double kLineHeight = 12.0;
inline constexpr double kTopMargin = (kPageHeight - kLinesPerPage * kLineHeight) / 2;
inline constexpr double kLeftMargin = 18.0;

// Character widths in points of the pitches the reports switch between.
inline constexpr double kPica = 72.0 / 10;        // 10 cpi
inline constexpr double kElite = 72.0 / 12;       // 12 cpi
inline constexpr double kCondensed = 72.0 / 17.14;  // ESC/P pica condensed
inline constexpr double kCondensedElite = 72.0 / 20;

// Printable characters that follow each other on one line at one pitch.
struct Run {
  int line = 0;        // 0-based line on the page
  double x = 0;        // points from the left margin to the first character
  double advance = 0;  // points per character
  std::string text;    // code page 852, printable bytes only
};

class LayoutSink {
 public:
  virtual ~LayoutSink() = default;
  virtual void page_begin() = 0;
  virtual void run(const Run& r) = 0;
  virtual void page_end() = 0;
};

struct LayoutInfo {
  int pages = 0;
  // The duplex command the file carried last: true two-sided, false
  // one-sided; empty when it said nothing.
  std::optional<bool> duplex;
  int skipped_sequences = 0;  // control sequences not understood
};

// Feeds the pages of `bytes` to `sink` in order. A page break with nothing
// on the page before it makes no page, except between two form feeds (an
// intended blank page); a file with nothing printable still makes one page.
LayoutInfo lay_out(std::string_view bytes, LayoutSink& sink);

}  // namespace print
