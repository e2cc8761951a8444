// A headless console driven by a key script, for the toolkit's tests.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "term/console.h"
#include "term/headless.h"
#include "xbase/codepage.h"

struct Harness {
  explicit Harness(const std::string& script) {
    term::KeyScript s = term::parse_key_script(script);
    EXPECT_TRUE(s.ok()) << s.error;
    dev.add_keys(s.keys);
  }
  // Screen text (UTF-8) of row r from column c, n cells.
  std::string text(int r, int c, int n) {
    return xbase::cp852_to_utf8(con.screen().read_row(r, c, c + n - 1));
  }
  term::HeadlessBackend dev;
  term::Console con{dev};
};

inline std::string cp(std::string_view utf8) { return xbase::utf8_to_cp852(utf8); }
inline std::string utf(std::string_view cp852) { return xbase::cp852_to_utf8(cp852); }
