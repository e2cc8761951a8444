// The real terminal.
//
// Output and key decoding are our own (renderer.h, key_decoder.h): the
// program needs exact control over what is sent (only changed cells, code
// page 852 turned into UTF-8 with box drawing and the DOS control glyphs)
// and a decoder it can fuzz. ncurses serves as the terminal database: its
// terminfo tells whether the terminal is known and has the 16 colours the
// screens use. The terminal is put into raw mode with termios and switched
// to the alternate screen with xterm mouse reporting on.
#pragma once
#include <chrono>
#include <memory>
#include <string>

#include <termios.h>

#include "term/backend.h"
#include "term/key_decoder.h"
#include "term/renderer.h"

namespace term {

class TerminalBackend : public Backend {
 public:
  // Takes over the terminal on standard input/output. Asks the terminal to
  // become 96 x 30; when it stays smaller (or there is no terminal) returns
  // nullptr and a one-line message in *error (UTF-8).
  static std::unique_ptr<TerminalBackend> open(std::string* error);
  ~TerminalBackend() override;

  void present(const Screen& screen) override;
  Key read_key(int timeout_ms) override;
  std::string take_notice() override;
  void set_title(const std::string& cp852) override;
  void beep() override { write_all("\x07"); }

  // Bytes and cells sent by the last present().
  const RenderStats& last_stats() const { return renderer_.last(); }

 private:
  TerminalBackend() = default;
  void write_all(const std::string& s);
  bool fill_decoder(int timeout_ms);

  termios saved_{};
  Key double_click(Key k);

  bool hung_up_ = false;
  Key last_click_ = K_NONE;
  std::chrono::steady_clock::time_point last_click_at_{};
  long reads_after_hangup_ = 0;
  bool raw_ = false;
  Renderer renderer_;
  KeyDecoder decoder_;
  std::string notice_;
};

// The terminal's size, {0, 0} when unknown.
struct TermSize {
  int rows = 0, cols = 0;
};
TermSize terminal_size(int fd);

}  // namespace term
