// A headless console installed as the run's console, with the named values
// cleared, for the tests of the dialogues and menus.
#pragma once
#include "harness.h"
#include "ui/named_values.h"
#include "ui/session.h"
#include "xbase/memvar.h"

struct Session : Harness {
  explicit Session(const std::string& script) : Harness(script) {
    xbase::Memvars::global().clear();
    ui::set_console(&con);
  }
  ~Session() { ui::set_console(nullptr); }
  // The whole row (UTF-8) as last shown on the device.
  std::string shown_row(int r) { return utf(dev.shown().read_row(r)); }
};
