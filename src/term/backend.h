// Where the screen is shown and keys come from: the real terminal or the
// headless device of tests and automation.
#pragma once
#include <stdexcept>
#include <string>

#include "term/keys.h"
#include "term/screen.h"

namespace term {

// The device has no more input to give (the key script ended, the terminal
// hung up) and the program still waits for keys. The device answers Esc for
// a while first, so that every screen that can be left is left; one that
// cannot would otherwise wait for ever.
class InputEnded : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Backend {
 public:
  virtual ~Backend() = default;
  // Makes the device show `screen` (cells, cursor position and visibility).
  virtual void present(const Screen& screen) = 0;
  // The next key; waits at most timeout_ms (forever when negative) and
  // returns K_NONE when none came. A device may also return K_NONE early
  // when it needs the screen shown again (a resized terminal).
  virtual Key read_key(int timeout_ms) = 0;
  // A message about bad input the device met since the last call (an
  // unknown escape sequence), or empty.
  virtual std::string take_notice() { return {}; }
  // A short tone (the terminal's bell); silent devices ignore it.
  virtual void beep() {}
  // The console window's title (code page 852); devices without one ignore
  // it.
  virtual void set_title(const std::string& cp852) { title_ = cp852; }
  const std::string& title() const { return title_; }

 private:
  std::string title_;
};

}  // namespace term
