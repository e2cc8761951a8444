// Where the screen is shown and keys come from: the real terminal or the
// headless device of tests and automation.
#pragma once
#include <string>

#include "term/keys.h"
#include "term/screen.h"

namespace term {

class Backend {
 public:
  virtual ~Backend() = default;
  // Makes the device show `screen` (cells, cursor position and visibility).
  virtual void present(const Screen& screen) = 0;
  // The next key; waits at most timeout_ms (forever when negative) and
  // returns K_NONE when none came.
  virtual Key read_key(int timeout_ms) = 0;
  // A message about bad input the device met since the last call (an
  // unknown escape sequence), or empty.
  virtual std::string take_notice() { return {}; }
};

}  // namespace term
