#include <gtest/gtest.h>

#include "harness.h"
#include "ui/choice.h"
#include "ui/menu.h"

using namespace term;

namespace {

// A drop-down of four items; the third is disabled.
std::vector<ui::MenuItem> items() {
  return {
      {5, 10, cp(" 1  Dolgozók "), cp("Munkaügyi adatok"), true},
      {7, 10, cp(" 2  Naptár   "), cp("Havi munkanapok"), true},
      {9, 10, cp(" 3  Tiltott  "), "", false},
      {11, 10, cp(" 0  Előző    "), "", true},
  };
}

ui::MenuOptions options() {
  ui::MenuOptions o;
  o.colors = parse_colors("+gr/n,w+/gr,n,n,g+/gr");
  o.mouse_top = 4;
  o.mouse_left = 9;
  o.mouse_bottom = 12;
  o.mouse_right = 24;
  return o;
}

}  // namespace

TEST(Menu, KeysChooseItems) {
  struct {
    const char* keys;
    int start;
    int choice;
  } cases[] = {
      {"{Enter}", 1, 1},
      {"{Down}{Enter}", 1, 2},
      {"{Down}{Down}{Enter}", 1, 4},        // the disabled item is skipped
      {"{Up}{Enter}", 1, 4},                // wraps around at the top
      {"{Down}{Enter}", 4, 1},              // and at the bottom
      {"{Right}{Enter}", 1, 2},             // Left/Right move too
      {"{End}{Up}{Enter}", 1, 2},
      {"0", 1, 4},                          // first letter chooses at once
      {"3{Esc}", 1, 0},                     // a disabled item's letter does nothing
      {"{Esc}", 2, 0},
      {"{Enter}", 3, 1},                    // a disabled start falls to the first enabled
      {"{Click 7,15}", 1, 2},
      {"{Click 9,15}{Click 7,40}{Click 20,12}{Enter}", 1, 1},  // dimmed item, outside the menu, outside the limits
      {"{RClick 5,12}", 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    Harness h(c.keys);
    EXPECT_EQ(ui::run_menu(h.con, items(), c.start, options()).choice, c.choice);
  }
}

TEST(Menu, WithoutWrapTheEndsHold) {
  Harness h("{Up}{Enter}");
  auto o = options();
  o.wrap = false;
  EXPECT_EQ(ui::run_menu(h.con, items(), 1, o).choice, 1);
}

TEST(Menu, MessageLineAndDimmedItems) {
  Harness h("{Down}{Wait}");
  // Read the screen while the second item is highlighted: a hot key does it.
  std::string message;
  h.con.keyboard().bind(fkey(9), [&](Key) { message = h.text(29, 0, 96); });
  h.dev.add_keys({fkey(9), K_ESC});
  auto o = options();
  ui::run_menu(h.con, items(), 1, o);
  EXPECT_EQ(message.find_first_not_of(' '), static_cast<std::size_t>((96 - 15) / 2));
  EXPECT_NE(message.find("Havi munkanapok"), std::string::npos);
  EXPECT_EQ(h.con.screen().at(9, 11).attr, make_attr(6, 0));  // "+gr/n" without "+"
  EXPECT_EQ(h.con.screen().at(5, 11).attr, make_attr(14, 0));
}

TEST(Menu, ExitKeysEndTheMenuWithTheKey) {
  Harness h("{Down}{Left}");
  auto o = options();
  o.horizontal_arrows = false;
  o.exit_keys = {K_LEFT, K_RIGHT};
  auto r = ui::run_menu(h.con, items(), 1, o);
  EXPECT_EQ(r.choice, 0);
  EXPECT_EQ(r.key, K_LEFT);
}

TEST(Menu, HotKeysRunInsideTheMenu) {
  Harness h("{F5}{Enter}");
  int ran = 0;
  h.con.keyboard().bind(fkey(5), [&](Key) { ++ran; });
  EXPECT_EQ(ui::run_menu(h.con, items(), 2, options()).choice, 2);
  EXPECT_EQ(ran, 1);
}

TEST(RowChoice, StartsOnTheDefaultAndEscGivesZero) {
  struct {
    const char* keys;
    int start;
    int choice;
  } cases[] = {{"{Enter}", 2, 2}, {"{Left}{Enter}", 2, 1}, {"{Esc}", 1, 0}, {"n", 1, 2}, {"{Click 29,12}", 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    Harness h(c.keys);
    ui::RowChoice q;
    q.text = cp("Uj rekord:");
    q.choices = {"Igen", "Nem"};
    q.start = c.start;
    EXPECT_EQ(ui::choose_on_row(h.con, q), c.choice);
    EXPECT_EQ(h.text(29, 0, 22), "Uj rekord:  Igen   Nem");
  }
}
