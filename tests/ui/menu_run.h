// The main menu on a headless console for the menu tests: every screen
// shown is kept, F12 takes a snapshot wherever the menus wait, and
// operations are stubs that log their calls.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "term/headless.h"
#include "term/screen.h"
#include "ui/mainmenu.h"
#include "ui/named_values.h"
#include "ui/session.h"
#include "xbase/codepage.h"
#include "xbase/memvar.h"


// Keeps every screen the device was shown, so that a box that came and
// went can still be found.
struct Recorder : term::HeadlessBackend {
  void present(const term::Screen& s) override {
    term::HeadlessBackend::present(s);
    screens.push_back(s);
  }
  bool ever_shown(const std::string& utf8) const {
    for (const term::Screen& s : screens)
      for (int r = 0; r < term::Screen::kRows; ++r)
        if (xbase::cp852_to_utf8(s.read_row(r)).find(utf8) != std::string::npos) return true;
    return false;
  }
  // Text (UTF-8) that stood at (row, col) on some screen.
  bool ever_shown_at(int row, int col, const std::string& utf8) const {
    for (const term::Screen& s : screens)
      if (xbase::cp852_to_utf8(s.read_row(row, col)).rfind(utf8, 0) == 0) return true;
    return false;
  }
  std::vector<term::Screen> screens;
};

// The main menu on a headless console. F12 takes a snapshot of the screen
// wherever the menus wait; operations are stubs that log their calls.
struct MenuRun {
  explicit MenuRun(const std::string& script) {
    term::KeyScript s = term::parse_key_script(script);
    EXPECT_TRUE(s.ok()) << s.error;
    dev.add_keys(s.keys);
    xbase::Memvars::global().clear();
    ui::set_named_text("XSZIN", "S");
    ui::set_named_text("EV", "25");
    ui::set_named_text("HO", "05");
    ui::set_named_flag("CTBS", true);
    ui::set_named_flag("IKRS", true);
    ui::set_console(&con);
    con.keyboard().bind(term::fkey(12), [this](term::Key) { snaps.push_back(con.screen()); });
  }
  ~MenuRun() {
    for (const auto& name : stubbed) ui::register_operation(name, {});
    ui::set_console(nullptr);
  }
  void stub(const std::string& name, bool result = true) {
    stubbed.push_back(name);
    ui::register_operation(name, [this, name, result] {
      calls.push_back(name + ":" + ui::named_text("AKTALL") + ":" + ui::named_text("OPARG"));
      return result;
    });
  }
  void run() { ui::MAINMENU(); }
  // Row r of snapshot n, from column c, in UTF-8.
  std::string snap(std::size_t n, int r, int c = 0, int len = 96) const {
    if (n >= snaps.size()) return "<no snapshot>";
    return xbase::cp852_to_utf8(snaps[n].read_row(r, c, c + len - 1));
  }
  bool snap_has(std::size_t n, const std::string& utf8) const {
    for (int r = 0; r < term::Screen::kRows; ++r)
      if (snap(n, r).find(utf8) != std::string::npos) return true;
    return false;
  }

  Recorder dev;
  term::Console con{dev};
  std::vector<term::Screen> snaps;
  std::vector<std::string> calls;
  std::vector<std::string> stubbed;
};

inline int utf8_len(const std::string& s) {
  int n = 0;
  for (unsigned char ch : s) n += (ch & 0xC0) != 0x80;
  return n;
}

