// A suite made by berctl starts the program: through the start screen,
// the table maintenance and into the main menu without a warning that
// waits for a key, and out again through "Vége".
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

int shell(const std::string& cmd, std::string* out) {
  FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  std::array<char, 4096> buf;
  std::size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out->append(buf.data(), n);
  int status = pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class InstalledSuiteStarts : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "berstart-XXXXXX").string();
    root = mkdtemp(tmpl.data());
  }
  void TearDown() override { fs::remove_all(root); }

  // Runs ber on register record 1 with a key script; returns the exit code
  // and the last screen.
  int ber(const std::string& year, const std::string& keys, std::string* screen) {
    std::ofstream(root + "/keys") << keys;
    std::string out;
    int rc = shell("cd '" + year + "' && BER_DRIVE='" + root + "' BER_CONSOLE=headless BER_KEYS='" + root +
                       "/keys' BER_SCREEN_DUMP='" + root + "/screen' timeout 60 " + BER_BINARY_DIR +
                       "/ber 00101 2025",
                   &out);
    std::ifstream in(root + "/screen", std::ios::binary);
    screen->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return rc;
  }
  std::string root;
};

TEST_P(InstalledSuiteStarts, IntoTheMainMenuAndOutWithoutAWarning) {
  std::string out, company = GetParam();
  std::string cmd = std::string(BER_BINARY_DIR) + "/berctl " +
                    (company == "DEMO" ? "init-demo " + root : "gen " + root + " --employees 40 --months 2") +
                    " --data " + BER_SOURCE_DIR + "/data";
  ASSERT_EQ(shell(cmd, &out), 0) << out;
  std::string year = root + "/ORVANEK/BER/" + company + "/2025", screen;

  // Left in the main menu: the header names the company and the message
  // line shows the menu's own hint, not a complaint about a table.
  ASSERT_EQ(ber(year, "{Enter}01{Enter}{Wait}", &screen), 0);
  EXPECT_NE(screen.find("Törzsadatok"), std::string::npos) << screen;
  EXPECT_NE(screen.find(company == "DEMO" ? "Minta Bemutató Kft." : "Generált cég GEN"), std::string::npos) << screen;
  std::string last_row = screen.substr(screen.rfind('\n', screen.size() - 2) + 1);
  EXPECT_NE(last_row.find("jogcímek"), std::string::npos) << "message line: " << last_row;
  // The maintenance found and indexed the code tables of the common directory.
  EXPECT_TRUE(fs::exists(root + "/ORVANEK/BER/jogcim25.ntx"));
  EXPECT_TRUE(fs::exists(root + "/ORVANEK/BER/levkod25.ntx"));
  EXPECT_TRUE(fs::exists(year + "/fkfelad.dbf"));

  // A warning that waited for a key would swallow the keys meant for the
  // menu, and the run would not end through "Vége", which removes the
  // crash marker.
  ASSERT_EQ(ber(year, "{Enter}01{Enter}{Wait}{Left}{Enter}", &screen), 0);
  EXPECT_FALSE(fs::exists(year + "/gond.baj")) << screen;
}

INSTANTIATE_TEST_SUITE_P(Companies, InstalledSuiteStarts, ::testing::Values("DEMO", "GEN"));

}  // namespace
