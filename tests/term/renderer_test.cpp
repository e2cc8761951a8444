#include <gtest/gtest.h>

#include "term/renderer.h"
#include "xbase/codepage.h"

using namespace term;
using namespace xbase::literals;

TEST(Renderer, FirstFrameDrawsEveryCellThenOnlyChanges) {
  Renderer r;
  Screen s;
  r.frame(s);
  EXPECT_EQ(r.last().cells, static_cast<std::size_t>(Screen::kRows * Screen::kCols));
  std::string again = r.frame(s);
  EXPECT_EQ(r.last().cells, 0u);
  EXPECT_EQ(again.find("\x1b[0;"), std::string::npos);  // no colour change sent
  s.put(10, 20, "12345", make_attr(0, 2));
  std::string out = r.frame(s);
  EXPECT_EQ(r.last().cells, 5u);
  EXPECT_NE(out.find("\x1b[11;21H"), std::string::npos);
  EXPECT_NE(out.find("12345"), std::string::npos);
  r.invalidate();
  r.frame(s);
  EXPECT_EQ(r.last().cells, static_cast<std::size_t>(Screen::kRows * Screen::kCols));
}

TEST(Renderer, CodePage852BecomesUtf8WithBoxDrawingAndControlGlyphs) {
  Renderer r;
  Screen s;
  r.frame(s);
  s.put(0, 0, "╔═Ő\x10"_852, kDefaultAttr);
  s.put_cell(0, 4, 0x10, kDefaultAttr);  // the arrow that marks a submenu
  std::string out = r.frame(s);
  EXPECT_NE(out.find("╔═Ő►►"), std::string::npos) << out;
}

TEST(Renderer, BrightBackgroundIsNotBlink) {
  Renderer r;
  Screen s;
  r.frame(s);
  s.put(0, 0, "a", make_attr(15, 9));  // bright white on bright blue
  s.put(0, 1, "b", make_attr(4, 6));   // red on brown
  std::string out = r.frame(s);
  EXPECT_NE(out.find("\x1b[0;97;104ma"), std::string::npos) << out;
  EXPECT_NE(out.find("\x1b[0;31;43mb"), std::string::npos) << out;
  EXPECT_EQ(out.find("\x1b[5"), std::string::npos);
}

TEST(Renderer, CursorVisibilityIsSentWhenItChanges) {
  Renderer r;
  Screen s;
  r.frame(s);
  s.show_cursor(false);
  EXPECT_NE(r.frame(s).find("\x1b[?25l"), std::string::npos);
  EXPECT_EQ(r.frame(s).find("\x1b[?25"), std::string::npos);
  s.show_cursor(true);
  s.set_cursor(4, 7);
  std::string out = r.frame(s);
  EXPECT_NE(out.find("\x1b[5;8H"), std::string::npos);
  EXPECT_NE(out.find("\x1b[?25h"), std::string::npos);
  s.set_insert_cursor(true);
  EXPECT_NE(r.frame(s).find("\x1b[2 q"), std::string::npos);
  EXPECT_EQ(r.frame(s).find(" q"), std::string::npos);
}
