// The headless console device: keys come from a key script, the screen is
// kept in memory and can be dumped as text. Tests and automation drive any
// screen with it.
//
// Key script: each character is a key (UTF-8, typed as its code page 852
// byte); line breaks are ignored; a name in braces is a special key:
// {Enter} {Esc} {Tab} {BS} {Up} {Down} {Left} {Right} {Home} {End} {PgUp}
// {PgDn} {Ins} {Del} {F1}..{F12} {Shift+F1} {Ctrl+F3} {Alt+F1} {Alt+C}
// {Ctrl+U} {Space} {Click row,col} {DClick row,col} (double) {RClick row,col};
// {Wait} is a pause (a
// read with a timeout sees no key there); {{ is a brace; {Enter*3} repeats.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "term/backend.h"

namespace term {

// K_NONE in a script stands for {Wait}.
struct KeyScript {
  std::vector<Key> keys;
  std::string error;  // empty when the script parsed
  bool ok() const { return error.empty(); }
};
KeyScript parse_key_script(std::string_view utf8);

// Thrown when a screen keeps asking for keys long after the script ended: a
// loop that ignores Esc would otherwise never end.
class ScriptExhausted : public InputEnded {
 public:
  ScriptExhausted() : InputEnded("the key script ended") {}
};

class HeadlessBackend : public Backend {
 public:
  HeadlessBackend() = default;
  explicit HeadlessBackend(std::vector<Key> script) : script_(std::move(script)) {}

  void add_keys(const std::vector<Key>& keys) { script_.insert(script_.end(), keys.begin(), keys.end()); }
  void present(const Screen& screen) override {
    shown_ = screen;
    ++presents_;
  }
  // After the script: Esc, so that every screen can be left; a screen that
  // still asks after many of them ends with ScriptExhausted.
  Key read_key(int timeout_ms) override;

  bool script_done() const { return next_ >= script_.size(); }
  const Screen& shown() const { return shown_; }
  long presents() const { return presents_; }

 private:
  std::vector<Key> script_;
  std::size_t next_ = 0;
  long past_end_ = 0;
  Screen shown_;
  long presents_ = 0;
};

// The screen as UTF-8 text, one line per row, trailing blanks removed.
std::string dump_screen(const Screen& s);

}  // namespace term
