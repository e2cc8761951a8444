// The console the program draws on and reads keys from: the screen, the
// current colours, the keyboard queue with its hot keys, and the device
// (terminal or headless) behind them. One per run; single-threaded.
#pragma once
#include <string>
#include <string_view>

#include "term/backend.h"
#include "term/color.h"
#include "term/keyboard.h"
#include "term/screen.h"

namespace term {

class Console {
 public:
  explicit Console(Backend& backend) : backend_(&backend) {}

  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }
  Keyboard& keyboard() { return keyboard_; }
  Backend& backend() { return *backend_; }

  // SETCOLOR: sets the colours from an xBase colour string and returns the
  // previous ones as a string.
  std::string set_color(std::string_view spec);
  const ColorSet& colors() const { return colors_; }
  void set_colors(const ColorSet& c) { colors_ = c; }
  Attr color(ColorSlot s = ColorSlot::Standard) const { return colors_[s]; }

  // Text in the standard colour (or the given attribute); returns the column
  // after it.
  int say(int row, int col, std::string_view text) { return screen_.put(row, col, text, color()); }
  int say(int row, int col, std::string_view text, Attr a) { return screen_.put(row, col, text, a); }

  // Shows the screen on the device.
  void refresh() { backend_->present(screen_); }

  // The next key: queued keys first, then the device (the screen is shown
  // before waiting). timeout_ms < 0 waits as long as it takes; 0 only looks.
  // An input sequence the device does not know is not returned: its
  // description is shown on row 29 until the next key.
  Key inkey(int timeout_ms);
  Key wait_key() { return inkey(-1); }
  // Drops every queued key and everything the device has waiting.
  void drain();
  // TONE(): the terminal cannot play a pitch, so any tone is its bell.
  void tone(int /*hertz*/, int /*ticks*/) { backend_->beep(); }

 private:
  void show_notice(const std::string& text);
  void clear_notice();

  Backend* backend_;
  Screen screen_;
  Keyboard keyboard_;
  ColorSet colors_;
  bool notice_shown_ = false;
  SavedRegion notice_saved_;
};

}  // namespace term
