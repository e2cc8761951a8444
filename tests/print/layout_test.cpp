// Where the characters of a print file land: pitches of both printer
// languages, overstrike, tabs, page breaks, and sequences that are skipped.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "print/layout.h"

namespace {

struct Placed {
  int page;
  int line;
  double x;
  double advance;
  std::string text;
};

struct Recorder : print::LayoutSink {
  std::vector<Placed> runs;
  int pages = 0;
  bool open = false;
  void page_begin() override {
    EXPECT_FALSE(open);
    open = true;
  }
  void run(const print::Run& r) override {
    EXPECT_TRUE(open);
    runs.push_back({pages, r.line, r.x, r.advance, r.text});
  }
  void page_end() override {
    EXPECT_TRUE(open);
    open = false;
    ++pages;
  }
};

const std::string ESC = "\x1b";

struct PitchCase {
  const char* name;
  std::string before;
  double advance;
};

TEST(Layout, PitchSwitchesOfBothPrinterLanguagesSetTheCharacterWidth) {
  const std::vector<PitchCase> cases = {
      {"default pica", "", 7.2},
      {"ESC/P elite", ESC + "M", 6.0},
      {"ESC/P condensed (CONDENSBE)", ESC + "P\x0f", 72.0 / 17.14},
      {"ESC/P condensed elite (CONDELITBE)", ESC + "M\x0f", 3.6},
      {"ESC/P condensed off (CONDENSKI)", ESC + "P\x0f" + "\x12", 7.2},
      {"ESC/P elite off (ELITKI)", ESC + "M" + ESC + "P", 7.2},
      {"ESC/P 15 cpi", ESC + "g", 72.0 / 15},
      {"PCL condensed (CONDENSBE)", ESC + "(s16.67H", 72.0 / 16.67},
      {"PCL elite (ELITBE)", ESC + "(s12H", 6.0},
      {"PCL condensed elite (CONDELITBE)", ESC + "(s20H", 3.6},
      {"PCL back to 10 (CONDENSKI)", ESC + "(s16.67H" + ESC + "(s10H", 7.2},
      {"PCL combined lower-case groups", ESC + "(s0p12h10V", 6.0},
      {"PCL compressed mode", ESC + "&k2S", 72.0 / 16.67},
      {"PCL symbol set leaves the pitch", ESC + "(s12H" + ESC + "(10U", 6.0},
      {"printer reset", ESC + "M\x0f" + ESC + "@", 7.2},
  };
  for (const PitchCase& c : cases) {
    Recorder rec;
    print::lay_out(c.before + "AB CD", rec);
    ASSERT_EQ(rec.runs.size(), 2u) << c.name;
    EXPECT_EQ(rec.runs[0].text, "AB") << c.name;
    EXPECT_NEAR(rec.runs[0].advance, c.advance, 1e-3) << c.name;
    // The blank advances by the same width: "CD" starts in column 3.
    EXPECT_NEAR(rec.runs[1].x, 3 * c.advance, 1e-3) << c.name;
  }
}

TEST(Layout, CarriageReturnBackspaceAndTabPositionOnTheSameLine) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::pair<std::string, double>> runs;  // text and column
  };
  const std::vector<Case> cases = {
      {"overstrike by CR", "ABC\r  X", {{"ABC", 0}, {"X", 2}}},
      {"overstrike by backspace", "AB\b_", {{"AB", 0}, {"_", 1}}},
      {"tab to the next multiple of 8", "A\tB\tC", {{"A", 0}, {"B", 8}, {"C", 16}}},
      {"tab from a tab stop moves on", "12345678\tX", {{"12345678", 0}, {"X", 16}}},
  };
  for (const Case& c : cases) {
    Recorder rec;
    print::lay_out(c.bytes, rec);
    ASSERT_EQ(rec.runs.size(), c.runs.size()) << c.name;
    for (std::size_t i = 0; i < c.runs.size(); ++i) {
      EXPECT_EQ(rec.runs[i].text, c.runs[i].first) << c.name;
      EXPECT_NEAR(rec.runs[i].x, c.runs[i].second * print::kPica, 1e-6) << c.name;
      EXPECT_EQ(rec.runs[i].line, 0) << c.name;
    }
  }
}

TEST(Layout, PagesBreakOnFormFeedAndWhenAPageIsFull) {
  auto lines = [](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "line " + std::to_string(i + 1) + "\r\n";
    return s;
  };
  struct Case {
    const char* name;
    std::string bytes;
    int pages;
  };
  const std::vector<Case> cases = {
      {"empty file", "", 1},
      {"one line", "x", 1},
      {"100 lines without form feed", lines(100), 2},
      {"a full page", lines(66), 1},
      {"a full page then form feed", lines(66) + "\x0c\r" + "next", 2},
      {"form feed between texts", "a\x0c\rb", 2},
      {"two form feeds: a blank page between", "a\x0c\x0c" "b", 3},
      {"form feed at the end makes no page", "a\r\n\x0c\r", 1},
      {"form feed at the start makes no page", "\x0c\ra", 1},
      {"LAPVEG-like end after a page header", "a\x0c\rb \x0c\r", 2},
  };
  for (const Case& c : cases) {
    Recorder rec;
    const print::LayoutInfo info = print::lay_out(c.bytes, rec);
    EXPECT_EQ(info.pages, c.pages) << c.name;
    EXPECT_EQ(rec.pages, c.pages) << c.name;
  }
  Recorder rec;
  print::lay_out(lines(100), rec);
  EXPECT_EQ(rec.runs[66].text, "line");
  EXPECT_EQ(rec.runs[66 * 2].page, 1);
  EXPECT_EQ(rec.runs[66 * 2].line, 0);
}

TEST(Layout, UnknownAndForeignSequencesAreSkippedNotPrinted) {
  struct Case {
    const char* name;
    std::string bytes;
    int skipped;
  };
  const std::vector<Case> cases = {
      {"unknown ESC letter", ESC + "~" + "AB", 1},
      {"ESC/P bold and underline", ESC + "E" + ESC + "-\x01" + "AB", 0},
      {"ESC/P page length in inches", ESC + "C" + std::string(1, '\0') + "\x0c" + "AB", 0},
      {"ESC/P tab stops up to NUL", ESC + "D\x08\x10" + std::string(1, '\0') + "AB", 0},
      {"ESC/P2 extended command", ESC + "(C\x02" + std::string(1, '\0') + "\x10" + std::string(1, '\0') + "AB", 0},
      {"ESC/P bit image", ESC + std::string("*\0\x03\0", 4) + "xyz" + "AB", 0},
      {"PCL raster resolution", ESC + "*t300R" + "AB", 0},
      {"PCL universal exit", ESC + "%-12345X" + "AB", 0},
      {"PCL paper size", ESC + "&l26A" + "AB", 0},
      {"stray control byte", "\x01" "AB", 1},
      {"ESC at the very end", "AB" + ESC, 0},
  };
  for (const Case& c : cases) {
    Recorder rec;
    const print::LayoutInfo info = print::lay_out(c.bytes, rec);
    std::string printed;
    for (const Placed& p : rec.runs) printed += p.text;
    EXPECT_EQ(printed, "AB") << c.name;
    EXPECT_EQ(info.skipped_sequences, c.skipped) << c.name;
  }
}

TEST(Layout, DuplexCommandsAreReported) {
  struct Case {
    std::string bytes;
    std::optional<bool> duplex;
  };
  const std::vector<Case> cases = {
      {"text", std::nullopt},
      {ESC + "oV" + "text", true},   // DUPLEXBE
      {ESC + "oS" + "text", false},  // DUPLEXKI
      {ESC + "&l1S" + "text", true},
      {ESC + "&l0S" + "text", false},
  };
  for (const Case& c : cases) {
    Recorder rec;
    EXPECT_EQ(print::lay_out(c.bytes, rec).duplex, c.duplex) << c.bytes;
    ASSERT_EQ(rec.runs.size(), 1u);
    EXPECT_EQ(rec.runs[0].text, "text");
  }
}

}  // namespace
