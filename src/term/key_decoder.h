// Turns the bytes a terminal sends into keys: UTF-8 characters become code
// page 852 bytes; xterm escape sequences become function, cursor and
// modified keys; xterm mouse reports (SGR 1006 and the classic X10 form)
// become clicks. A sequence it does not know becomes K_UNKNOWN, and
// last_unknown() says what it was, so the console can tell the user.
#pragma once
#include <deque>
#include <string>
#include <string_view>

#include "term/keys.h"

namespace term {

class KeyDecoder {
 public:
  // Adds bytes read from the terminal.
  void feed(std::string_view bytes);
  // The next complete key, or K_NONE when the input so far ends inside a
  // sequence (or is empty).
  Key next();
  // The terminal sent nothing more for a while: a lone Esc is the Esc key,
  // and an unfinished sequence is given up (K_UNKNOWN).
  Key flush();
  bool pending() const { return !buf_.empty(); }
  // The bytes of the last unknown sequence, printable ("ESC [ 9 9 ~").
  const std::string& last_unknown() const { return last_unknown_; }

 private:
  enum class Parse { Key, NeedMore, Skip };
  Parse parse(Key* key, std::size_t* used) const;
  Parse parse_escape(Key* key, std::size_t* used) const;
  Key unknown(std::size_t used);

  std::string buf_;
  std::string last_unknown_;
};

// "ESC [ 9 9 ~": bytes shown readably for a message.
std::string describe_bytes(std::string_view bytes);

}  // namespace term
