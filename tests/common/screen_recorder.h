// A headless console device that keeps every screen it showed, so that a
// test can find a message that waited for a key and went away. (A message
// drops the keys typed ahead of it: scripts pause with {Wait} after the key
// that answers one.)
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "term/headless.h"

struct ScreenRecorder : term::HeadlessBackend {
  void present(const term::Screen& s) override {
    term::HeadlessBackend::present(s);
    std::string shown = term::dump_screen(s);
    if (screens.empty() || screens.back() != shown) screens.push_back(std::move(shown));
  }
  // Whether any screen shown had `utf8` on it.
  bool showed(std::string_view utf8) const {
    return std::any_of(screens.begin(), screens.end(),
                       [&](const std::string& s) { return s.find(utf8) != std::string::npos; });
  }
  std::vector<std::string> screens;
};
