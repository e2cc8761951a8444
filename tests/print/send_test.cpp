// Sending a print file: the destination question, printers through a fake
// spooler on PATH, failing spoolers and viewers told to the clerk, the PDF
// with its viewer, and the screen pager.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "common/run_command.h"
#include "print/pager.h"
#include "print/send.h"
#include "ui/named_values.h"
#include "ui/session_fixture.h"

namespace {

using testing_support::run_command;

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class SendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ber-send-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    old_path_ = std::getenv("PATH");
    setenv("PATH", (dir_ + ":" + old_path_).c_str(), 1);
    for (const char* v : {"BER_PRINT_LPT1", "BER_PRINT_LPT2", "BER_PRINT_W", "BER_PRINT_D", "BER_PRINT_L",
                          "BER_PDF_VIEWER"})
      unsetenv(v);
    // The fake spooler records its arguments and what it was given.
    script("lp", "printf '%s\\n' \"$@\" > " + dir_ + "/args\nfor a; do f=$a; done\ncp \"$f\" " + dir_ +
                     "/received\n");
    prn_ = dir_ + "/bjegyz00_ws.prn";
    std::ofstream(prn_, std::ios::binary) << "Bérjegyzék\r\n\x0c\r";
  }
  void TearDown() override {
    setenv("PATH", old_path_.c_str(), 1);
    run_command("rm -rf " + dir_);
  }
  void script(const std::string& name, const std::string& body) {
    const std::string p = dir_ + "/" + name;
    std::ofstream(p) << "#!/bin/sh\n" << body;
    chmod(p.c_str(), 0755);
  }
  std::string args() { return slurp(dir_ + "/args"); }
  void destination(bool printer, bool screen, bool pdf) {
    ui::set_named_flag("ANYOM", printer);
    ui::set_named_flag("KEPRE", screen);
    ui::set_named_flag("PDFBE", pdf);
  }

  std::string dir_, old_path_, prn_;
};

TEST(Anyomker, TheAnswerSetsExactlyOneDestination) {
  struct Case {
    const char* keys;
    bool printer, screen, pdf;
  };
  const std::vector<Case> cases = {
      {"{Enter}", false, true, false},
      {"{Left}{Enter}", true, false, false},
      {"{Right}{Enter}", false, false, true},
      {"{Esc}", false, false, false},
  };
  for (const Case& c : cases) {
    Session s(c.keys);
    ui::set_named_flag("KEPRE", true);
    EXPECT_EQ(print::ANYOMKER("Lista:"), c.printer) << c.keys;
    EXPECT_EQ(ui::named_flag("ANYOM"), c.printer) << c.keys;
    EXPECT_EQ(ui::named_flag("KEPRE"), c.screen) << c.keys;
    EXPECT_EQ(ui::named_flag("PDFBE"), c.pdf) << c.keys;
    EXPECT_NE(s.shown_row(29).find("Lista:  Nyomtatóra   Képernyőre   PDF-be"), std::string::npos) << s.shown_row(29);
  }
}

TEST_F(SendTest, PrintersGetTheRawFileOrThePdfWithTheDuplexChoice) {
  struct Case {
    const char* port;
    std::string prefix;  // what the list starts with
    const char* env;     // BER_PRINT_<PORT>, or none
    std::string args;    // before the file
    bool pdf;
  };
  const std::vector<Case> cases = {
      {"lpt1", "", nullptr, "-o\nraw\n", false},
      {"lpt2", "", "lp -d office", "-d\noffice\n", false},
      {"W", "", nullptr, "", true},
      {"D", "", nullptr, "-o\nsides=two-sided-long-edge\n", true},
      {"L", "", nullptr, "-o\nsides=one-sided\n", true},
      {"D", "\x1boS", nullptr, "-o\nsides=one-sided\n", true},          // DUPLEXKI
      {"L", "\x1boV", nullptr, "-o\nsides=two-sided-long-edge\n", true},  // DUPLEXBE
  };
  for (const Case& c : cases) {
    Session s("");
    std::ofstream(prn_, std::ios::binary) << c.prefix << "Bérjegyzék\r\n";
    const std::string var = std::string("BER_PRINT_") + (c.port[0] == 'l' ? "LPT" + std::string(1, c.port[3]) : c.port);
    if (c.env) setenv(var.c_str(), c.env, 1);
    ui::set_named_text("LPORT", c.port);
    destination(true, false, false);
    std::remove((dir_ + "/args").c_str());
    EXPECT_TRUE(print::KINYOM(prn_)) << c.port << s.shown_row(29);
    const std::string file = c.pdf ? dir_ + "/bjegyz00_ws.pdf" : prn_;
    EXPECT_EQ(args(), c.args + file + "\n") << c.port;
    const std::string got = slurp(dir_ + "/received");
    if (c.pdf) EXPECT_EQ(got.substr(0, 5), "%PDF-") << c.port;
    else EXPECT_EQ(got, slurp(prn_)) << c.port;
    if (c.env) unsetenv(var.c_str());
  }
}

TEST_F(SendTest, AFailingOrMissingSpoolerIsShownToTheClerk) {
  script("lp", "echo 'printer on fire' >&2\nexit 3\n");
  struct Case {
    const char* env;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {nullptr, "Nyomtatás sikertelen: lp: hibakód 3 (printer on fire)"},
      {"/no/such/spooler", "Nyomtatás sikertelen: /no/such/spooler: nem indítható"},
  };
  for (const Case& c : cases) {
    Session s("");
    if (c.env) setenv("BER_PRINT_LPT1", c.env, 1);
    ui::set_named_text("LPORT", "lpt1");
    destination(true, false, false);
    EXPECT_FALSE(print::KINYOM(prn_));
    EXPECT_NE(s.shown_row(29).find(c.shown), std::string::npos) << s.shown_row(29);
    unsetenv("BER_PRINT_LPT1");
  }
}

TEST_F(SendTest, PdfIsWrittenBesideTheFileAndOpenedWithTheViewer) {
  script("viewer", "printf '%s\\n' \"$@\" > " + dir_ + "/viewed\n");
  script("badviewer", "exit 1\n");
  const std::string pdf = dir_ + "/bjegyz00_ws.pdf";
  struct Case {
    const char* viewer;
    bool ok;
    std::string shown;  // on row 29, empty: nothing to say
  };
  const std::vector<Case> cases = {
      {"viewer", true, ""},
      {"badviewer", false, "A PDF nem nyitható meg: badviewer: hibakód 1"},
      {"/no/viewer/here", true, "A PDF elkészült: " + pdf},
  };
  for (const Case& c : cases) {
    Session s("");
    setenv("BER_PDF_VIEWER", c.viewer, 1);
    std::remove(pdf.c_str());
    destination(false, false, true);
    EXPECT_EQ(print::KINYOM(prn_), c.ok) << c.viewer;
    EXPECT_EQ(slurp(pdf).substr(0, 5), "%PDF-") << c.viewer;
    if (c.shown.empty()) EXPECT_EQ(slurp(dir_ + "/viewed"), pdf + "\n");
    else EXPECT_NE(s.shown_row(29).find(c.shown), std::string::npos) << s.shown_row(29);
    struct stat st {};
    ASSERT_EQ(stat(pdf.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
  }
  // The print file stays, and there is no copy without extension.
  EXPECT_TRUE(std::ifstream(prn_).good());
  EXPECT_FALSE(std::ifstream(dir_ + "/bjegyz00_ws").good());
}

TEST_F(SendTest, APdfThatCannotBeWrittenIsReportedAndNothingIsOpened) {
  script("viewer", "printf '%s\\n' \"$@\" > " + dir_ + "/viewed\n");
  setenv("BER_PDF_VIEWER", "viewer", 1);
  // A directory where the PDF should go: no file can be made there.
  ASSERT_EQ(mkdir((dir_ + "/bjegyz00_ws.pdf").c_str(), 0700), 0);
  Session s("");
  destination(false, false, true);
  EXPECT_FALSE(print::KINYOM(prn_));
  EXPECT_NE(s.shown_row(29).find("PDF nem készült: A fájl nem írható"), std::string::npos) << s.shown_row(29);
  EXPECT_FALSE(std::ifstream(dir_ + "/viewed").good());
}

TEST_F(SendTest, NothingIsSentWithoutADestinationAndAMissingFileIsReported) {
  {
    Session s("");
    destination(false, false, false);
    EXPECT_TRUE(print::KINYOM(prn_));
    EXPECT_FALSE(std::ifstream(dir_ + "/args").good());
  }
  Session s("");
  destination(false, true, false);
  EXPECT_FALSE(print::KINYOM(dir_ + "/gone00.prn"));
  EXPECT_NE(s.shown_row(29).find("gone00.prn"), std::string::npos) << s.shown_row(29);
}

TEST(Pager, TextLinesDropControlsAndMarkPages) {
  const std::string bytes = "\x1b(s16.67H" "Fej\r\n" "ABC\r_\r\n\r\n" "x\x1b~y\x0c\r" "Második lap\r\n";
  const std::vector<std::string> want = {"Fej", "_BC", "", "xy",
                                         "\xc4\xc4\xc4 2. lap " + std::string(85, '\xc4'), "Második lap"};
  EXPECT_EQ(print::text_lines(bytes), want);
}

TEST_F(SendTest, TheScreenDestinationPagesThroughTheList) {
  std::string bytes;
  for (int i = 1; i <= 60; ++i)
    bytes += "sor " + std::to_string(i) + (i == 1 ? "   Felt szo " + std::string(100, '.') : "") + "\r\n";
  std::ofstream(prn_, std::ios::binary) << bytes;
  struct Case {
    const char* keys;
    std::string top;
  };
  const std::vector<Case> cases = {
      {"", "sor 1"},
      {"{PgDn}", "sor 30"},
      {"{PgDn}{PgDn}{PgDn}", "sor 32"},  // the last screenful
      {"{End}{Up}{Home}{Down}", "sor 2"},
      {"{Right}", "Felt szo"},  // line 1 is wider than the screen: it moves 8 columns
  };
  for (const Case& c : cases) {
    Session s(c.keys);
    s.con.say(0, 0, "menu");
    destination(false, true, false);
    EXPECT_TRUE(print::KINYOM(prn_));
    EXPECT_EQ(s.shown_row(0).substr(0, c.top.size() + 1), c.top + " ") << c.keys;
    EXPECT_NE(s.shown_row(29).find("Esc - kilépés"), std::string::npos);
    EXPECT_EQ(s.text(0, 0, 4), "menu");  // the screen is back
  }
}

}  // namespace
