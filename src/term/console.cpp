/*
 * Implements colour switching, key reading and the bottom-row notice for input the device cannot
 * name. inkey takes stuffed keys from the keyboard queue first and only then shows the screen and
 * asks the backend. When the device reports an unknown sequence, show_notice saves the last screen
 * row and paints a message over it. The next real key calls clear_notice, which puts the saved row
 * back. drain empties the queue and the device together.
 */
#include "term/console.h"

#include "xbase/codepage.h"

namespace term {

using namespace xbase::literals;

std::string Console::set_color(std::string_view spec) {
  // The old colours are turned into a string before parse_colors replaces colors_, which it
  // receives as its second argument.
  std::string old = color_string(colors_);
  colors_ = parse_colors(spec, colors_);
  return old;
}

Key Console::inkey(int timeout_ms) {
  Key k = keyboard_.pop();
  if (k != K_NONE) return k;
  for (;;) {
    refresh();
    k = backend_->read_key(timeout_ms);
    // The notice is taken after every read, so a description never outlives the read that produced
    // it.
    std::string notice = backend_->take_notice();
    if (k == K_UNKNOWN) {
      show_notice(notice.empty() ? std::string("?") : notice);
      if (timeout_ms >= 0) return K_NONE;
      continue;
    }
    // A device may wake without a key (the terminal was resized): show the
    // screen again and go on waiting.
    if (k == K_NONE && timeout_ms < 0) continue;
    // Only a real key removes the notice; a timeout leaves it on screen.
    if (k != K_NONE) clear_notice();
    return k;
  }
}

void Console::drain() {
  keyboard_.flush();
  // Polls with a zero timeout until the device has nothing left; a K_UNKNOWN result is not K_NONE,
  // so it keeps the loop going too.
  while (backend_->read_key(0) != K_NONE) {
  }
  backend_->take_notice();
}

void Console::show_notice(const std::string& text) {
  // Saved only on the first notice, so a second notice in a row still restores the original row
  // rather than the first message.
  if (!notice_shown_) notice_saved_ = screen_.save(Screen::kRows - 1, 0, Screen::kRows - 1, Screen::kCols - 1);
  notice_shown_ = true;
  screen_.fill(Screen::kRows - 1, 0, Screen::kRows - 1, Screen::kCols - 1, ' ', make_attr(7, 0));
  std::string msg = std::string("Ismeretlen billentyű: "_852) + xbase::utf8_to_cp852(text);
  // Code page 852 uses one byte per cell, so cutting by bytes at kCols keeps the message on one
  // row.
  screen_.put(Screen::kRows - 1, 0, msg.substr(0, Screen::kCols), make_attr(14, 0));
}

void Console::clear_notice() {
  if (!notice_shown_) return;
  screen_.restore(notice_saved_);
  notice_shown_ = false;
}

}  // namespace term
