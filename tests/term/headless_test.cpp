#include <gtest/gtest.h>

#include "term/console.h"
#include "term/headless.h"
#include "xbase/codepage.h"

using namespace term;
using namespace xbase::literals;

TEST(KeyScript, TokensBecomeKeys) {
  KeyScript s = parse_key_script("Ő{Enter*2}\n{PgDn}{F1}{Shift+F1}{Ctrl+F3}{Alt+C}{Ctrl+U}{{{Wait}{Click 3,40}{RClick 0,0}{DClick 1,2}");
  ASSERT_TRUE(s.ok()) << s.error;
  std::vector<Key> want;
  want = {static_cast<unsigned char>("Ő"_852[0]), K_ENTER, K_ENTER, K_PGDN, K_F1, K_SH_F1,
                           ctrl_fkey(3), K_ALT_C, K_CTRL_U, '{', K_NONE,
                           mouse_key(MouseButton::Left, 3, 40), mouse_key(MouseButton::Right, 0, 0),
                           mouse_key(MouseButton::LeftDouble, 1, 2)};
  EXPECT_EQ(s.keys, want);
}

TEST(KeyScript, BadScriptsSayWhy) {
  struct {
    const char* script;
    const char* error;
  } cases[] = {
      {"ab{Enter", "unclosed '{' at offset 2"},
      {"{Foo}", "unknown key {Foo}"},
      {"{Enter*x}", "bad repeat count in {Enter*x}"},
      {"€", "character at offset 0 is not in code page 852"},
      {"{Click 3}", "unknown key {Click 3}"},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_key_script(c.script).error, c.error) << c.script;
}

TEST(HeadlessConsole, WaitIsATimeoutAndTheEndOfTheScriptIsEsc) {
  HeadlessBackend dev(parse_key_script("a{Wait}b").keys);
  Console con(dev);
  EXPECT_EQ(con.inkey(100), 'a');
  EXPECT_EQ(con.inkey(100), K_NONE);
  EXPECT_EQ(con.inkey(-1), 'b');
  EXPECT_EQ(con.inkey(0), K_NONE);
  EXPECT_EQ(con.inkey(-1), K_ESC);
  EXPECT_THROW(
      {
        for (;;) con.inkey(-1);
      },
      ScriptExhausted);
}

TEST(HeadlessConsole, StuffedKeysComeBeforeTheDeviceAndTheDumpIsUtf8) {
  HeadlessBackend dev(parse_key_script("x").keys);
  Console con(dev);
  con.keyboard().stuff(K_F1);
  EXPECT_EQ(con.wait_key(), K_F1);
  EXPECT_EQ(con.wait_key(), 'x');
  con.screen().box(0, 0, 2, 3, frame_double(), kDefaultAttr);
  con.say(1, 1, "ŐŰ"_852);
  con.refresh();
  std::string dump = dump_screen(dev.shown());
  EXPECT_EQ(dump.substr(0, dump.find('\n', dump.find('\n', dump.find('\n') + 1) + 1) + 1), "╔══╗\n║ŐŰ║\n╚══╝\n");
}

// A device that replays raw keys, including one the decoder did not know.
class UnknownThenKey : public Backend {
 public:
  void present(const Screen& s) override { shown = s; }
  Key read_key(int) override {
    if (step++ == 0) return K_UNKNOWN;
    return 'q';
  }
  std::string take_notice() override { return step == 1 ? "ESC [ 9 9 ~" : ""; }
  Screen shown;
  int step = 0;
};

TEST(HeadlessConsole, UnknownInputIsShownOnTheMessageRowUntilTheNextKey) {
  UnknownThenKey dev;
  Console con(dev);
  con.say(29, 0, "eredeti");
  EXPECT_EQ(con.wait_key(), 'q');
  EXPECT_EQ(std::string(xbase::cp852_to_utf8(dev.shown.read_row(29, 0, 32))), "Ismeretlen billentyű: ESC [ 9 9 ~");
  EXPECT_EQ(con.screen().read_row(29, 0, 6), "eredeti");
}
