// The PDF of a print file, read back by poppler's tools: the text with its
// Hungarian letters and box drawing, the embedded font, the pitches as
// positions on paper, and the page count.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "common/run_command.h"
#include "print/pdf.h"
#include "xbase/codepage.h"

namespace {

using testing_support::berctl;
using testing_support::run_command;

const std::string ESC = "\x1b";

class PdfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ber-pdf-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { run_command("rm -rf " + dir_); }

  // Writes `bytes` as a print file and renders it through berctl.
  std::string render(const std::string& bytes) {
    const std::string prn = dir_ + "/list00.prn", pdf = dir_ + "/list00.pdf";
    std::ofstream(prn, std::ios::binary) << bytes;
    const auto r = berctl("print file " + prn + " --pdf " + pdf);
    EXPECT_EQ(r.status, 0) << r.out;
    return pdf;
  }
  std::string text_of(const std::string& pdf) { return run_command("pdftotext -layout " + pdf + " -").out; }
  int pages_of(const std::string& pdf) {
    const std::string info = run_command("pdfinfo " + pdf).out;
    std::smatch m;
    return std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)")) ? std::stoi(m[1]) : -1;
  }

  std::string dir_;
};

std::vector<std::string> trimmed_lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\f')) line.pop_back();
    while (!line.empty() && line.front() == '\f') line.erase(0, 1);
    if (!line.empty()) out.push_back(line);
  }
  return out;
}

TEST_F(PdfTest, TextComesBackWithHungarianLettersAndBoxDrawing) {
  const std::vector<std::string> lines = {
      "Árvíztűrő tükörfúrógép ŐŰ őű",
      "┌─────┬───┐",
      "│ Név │ 1 │",
      "└─────┴───┘",
      "Lapszám   1",
  };
  std::string bytes;
  for (const std::string& l : lines) bytes += xbase::utf8_to_cp852(l) + "\r\n";
  EXPECT_EQ(trimmed_lines(text_of(render(bytes))), lines);
}

TEST_F(PdfTest, TheFontIsDejaVuSansMonoEmbedded) {
  const std::string fonts = run_command("pdffonts " + render("abc\r\n")).out;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(fonts, m, std::regex("\\+DejaVuSansMono\\s.*\\s(yes|no)\\s+(yes|no)\\s+(yes|no)")))
      << fonts;
  EXPECT_EQ(m[1], "yes") << fonts;  // embedded
  EXPECT_EQ(fonts.find("Courier"), std::string::npos) << fonts;
}

TEST_F(PdfTest, PitchSwitchesMoveColumnsOnPaper) {
  // "X" in column 60 of each line: where it lands shows the pitch.
  struct Case {
    std::string on, off;
    double cpi;
  };
  const std::vector<Case> cases = {
      {"", "", 10},
      {ESC + "M", ESC + "P", 12},
      {ESC + "P\x0f", "\x12", 17.14},
      {ESC + "M\x0f", "\x12" + ESC + "P", 20},
      {ESC + "(s16.67H", ESC + "(s10H", 16.67},
  };
  std::string bytes;
  for (std::size_t i = 0; i < cases.size(); ++i)
    bytes += cases[i].on + "w" + std::to_string(i) + std::string(58, ' ') + "X" + cases[i].off + "\r\n";
  const std::string html = run_command("pdftotext -bbox " + render(bytes) + " -").out;
  std::vector<double> xs;
  const std::regex word("<word xMin=\"([0-9.]+)\"[^>]*>X</word>");
  for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator(); ++it)
    xs.push_back(std::stod((*it)[1]));
  ASSERT_EQ(xs.size(), cases.size()) << html;
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_NEAR(xs[i], 18 + 60 * 72.0 / cases[i].cpi, 0.6) << i;
}

TEST_F(PdfTest, OverflowAndFormFeedMakePages) {
  std::string hundred;
  for (int i = 1; i <= 100; ++i) hundred += "sor " + std::to_string(i) + "\r\n";
  const std::string pdf = render(hundred);
  EXPECT_EQ(pages_of(pdf), 2);
  const std::string text = text_of(pdf);
  const std::size_t ff = text.find('\f');
  ASSERT_NE(ff, std::string::npos);
  EXPECT_NE(text.find("sor 66\n"), std::string::npos);
  EXPECT_LT(text.find("sor 66\n"), ff);
  EXPECT_GT(text.find("sor 67\n"), ff);
  EXPECT_EQ(pages_of(render("a\x0c\rb\x0c\r")), 2);
}

TEST_F(PdfTest, TheListsDuplexCommandBecomesTheViewerPreference) {
  struct Case {
    std::string prefix;
    const char* preference;  // nullptr: none written
  };
  const std::vector<Case> cases = {
      {"", nullptr},
      {ESC + "oV", "/Duplex /DuplexFlipLongEdge"},  // DUPLEXBE
      {ESC + "oS", "/Duplex /Simplex"},             // DUPLEXKI
      {ESC + "&l1S", "/Duplex /DuplexFlipLongEdge"},
  };
  for (const Case& c : cases) {
    const std::string pdf = render(c.prefix + xbase::utf8_to_cp852("Kétoldalas") + "\r\n\x0c\r2. lap\r\n");
    std::ifstream in(pdf, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string b = bytes.str();
    if (c.preference) EXPECT_NE(b.find(c.preference), std::string::npos) << c.preference;
    else EXPECT_EQ(b.find("/ViewerPreferences"), std::string::npos);
    // The appended update keeps the file readable: no complaints, both pages.
    const auto info = run_command("pdfinfo " + pdf);
    EXPECT_EQ(info.out.find("Error"), std::string::npos) << info.out;
    EXPECT_EQ(pages_of(pdf), 2);
    EXPECT_EQ(trimmed_lines(text_of(pdf)), (std::vector<std::string>{"Kétoldalas", "2. lap"}));
  }
}

TEST_F(PdfTest, AnUnknownSequenceIsSkipped) {
  const std::string t = text_of(render("Elo" + ESC + "~" + "t" + ESC + "*t300R" + "te\x01" + "x\r\n"));
  EXPECT_EQ(trimmed_lines(t), std::vector<std::string>{"Elottex"});
}

TEST_F(PdfTest, ThePdfIsReadableByUserAndGroupOnly) {
  struct stat st {};
  ASSERT_EQ(stat(render("x").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(PdfTest, BadPathsAreReportedAndWriteNothing) {
  std::ofstream(dir_ + "/a.prn") << "x";
  auto r = berctl("print file " + dir_ + "/missing.prn --pdf " + dir_ + "/m.pdf");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.out.find("missing.prn"), std::string::npos) << r.out;
  r = berctl("print file " + dir_ + "/a.prn --pdf " + dir_ + "/no/such/dir/a.pdf");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.out.find("no/such/dir/a.pdf"), std::string::npos) << r.out;
  std::string sink;
  const print::PdfResult failed = print::render_pdf("x", [](std::string_view) { return false; });
  EXPECT_FALSE(failed.ok);
  EXPECT_FALSE(failed.error.empty());
}

}  // namespace
