/*
 * Decodes terminal input into keys. feed only appends bytes to buf_. next parses from the front of
 * the buffer: parse handles single bytes and UTF-8, and parse_escape handles everything that
 * starts with Esc. Each parse reports a key with its byte count, NeedMore when the buffer ends
 * inside a sequence, or Skip for a mouse report to drop. Unknown input is consumed and described
 * into last_unknown_. flush is called when input pauses, so that a lone Esc can be told apart from
 * the start of a sequence.
 */
#include "term/key_decoder.h"

#include <cstdio>

#include "xbase/codepage.h"

namespace term {

namespace {

// Sequences longer than this are garbage, not keys.
constexpr std::size_t kMaxSequence = 32;

// xterm modifier parameter: 1 + (1 shift, 2 alt, 4 ctrl).
Key modified_function(int n, int mod) {
  // Only one modifier survives, with Ctrl before Alt before Shift. Modifier 6 (Ctrl+Shift) gives
  // bits 5 and therefore a Ctrl key, and 0 or 1 gives the plain key.
  int bits = mod > 1 ? mod - 1 : 0;
  if (bits & 4) return ctrl_fkey(n);
  if (bits & 2) return alt_fkey(n);
  if (bits & 1) return shift_fkey(n);
  return fkey(n);
}

Key modified_cursor(Key k, int mod) {
  // Only Ctrl changes a cursor key, and only these six keys. ESC [1;5D has modifier 5, bits 4, and
  // gives K_CTRL_LEFT; Shift or Alt cursor keys come back plain.
  int bits = mod > 1 ? mod - 1 : 0;
  if (bits & 4) {
    switch (k) {
      case K_LEFT: return K_CTRL_LEFT;
      case K_RIGHT: return K_CTRL_RIGHT;
      case K_HOME: return K_CTRL_HOME;
      case K_END: return K_CTRL_END;
      case K_PGUP: return K_CTRL_PGUP;
      case K_PGDN: return K_CTRL_PGDN;
      default: break;
    }
  }
  return k;
}

}  // namespace

// Bytes are separated by spaces. Esc is named, printable ASCII other than space is shown as
// itself, and every other byte is shown as hex, so a space becomes "x20".
std::string describe_bytes(std::string_view bytes) {
  std::string s;
  for (unsigned char c : bytes) {
    if (!s.empty()) s += ' ';
    if (c == 27)
      s += "ESC";
    else if (c > 32 && c < 127)
      s += static_cast<char>(c);
    else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "x%02X", c);
      s += buf;
    }
  }
  return s;
}

void KeyDecoder::feed(std::string_view bytes) { buf_.append(bytes); }

Key KeyDecoder::unknown(std::size_t used) {
  // The description is built before the bytes are erased.
  last_unknown_ = describe_bytes(std::string_view(buf_).substr(0, used));
  buf_.erase(0, used);
  return K_UNKNOWN;
}

Key KeyDecoder::next() {
  // Loops so that a skipped mouse report does not hide a key that follows it in the same buffer.
  while (!buf_.empty()) {
    Key k = K_NONE;
    std::size_t used = 0;
    Parse p = parse(&k, &used);
    if (p == Parse::NeedMore) {
      // An unfinished sequence longer than kMaxSequence is given up whole, so garbage cannot make
      // the buffer grow without bound.
      if (buf_.size() > kMaxSequence) return unknown(buf_.size());
      // The partial bytes stay in buf_ until the next feed completes them or flush gives them up.
      return K_NONE;
    }
    if (p == Parse::Skip) {
      buf_.erase(0, used);
      continue;
    }
    if (k == K_UNKNOWN) return unknown(used);
    buf_.erase(0, used);
    return k;
  }
  return K_NONE;
}

Key KeyDecoder::flush() {
  Key k = next();
  // A complete key, or an empty buffer, leaves nothing to give up.
  if (k != K_NONE || buf_.empty()) return k;
  // parse_escape always waits on a lone Esc, so only this path turns it into K_ESC.
  if (buf_ == "\x1b") {
    buf_.clear();
    return K_ESC;
  }
  // Any other unfinished input, for example ESC [ 1 ;, is reported as one unknown sequence made of
  // all its bytes.
  return unknown(buf_.size());
}

KeyDecoder::Parse KeyDecoder::parse(Key* key, std::size_t* used) const {
  auto c = static_cast<unsigned char>(buf_[0]);
  if (c == 27) return parse_escape(key, used);
  if (c < 0x80) {
    *used = 1;
    // Terminals send DEL for Backspace and LF for Enter. CR is already K_ENTER, and other control
    // bytes keep their ASCII codes (Ctrl+A is 1).
    if (c == 127)
      *key = K_BS;
    else if (c == 10)
      *key = K_ENTER;
    else if (c == 0)
      *key = K_UNKNOWN;
    else
      *key = c;
    return Parse::Key;
  }
  // UTF-8: the length from the lead byte; the character must exist in code
  // page 852.
  std::size_t len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
  if (len == 1) {
    *used = 1;
    *key = K_UNKNOWN;
    return Parse::Key;
  }
  for (std::size_t i = 1; i < len; ++i) {
    // When the buffer ends before the character does, the parser waits for more rather than
    // failing.
    if (i >= buf_.size()) return Parse::NeedMore;
    // A non-continuation byte ends the bad character after i bytes. With C3 41, only C3 is
    // dropped, and the 41 is read next as 'A'.
    if ((static_cast<unsigned char>(buf_[i]) & 0xC0) != 0x80) {
      *used = i;
      *key = K_UNKNOWN;
      return Parse::Key;
    }
  }
  std::size_t pos = 0;
  char32_t u = xbase::decode_utf8(std::string_view(buf_).substr(0, len), pos);
  int b = xbase::unicode_to_cp852(u);
  *used = len;
  *key = b >= 32 ? b : K_UNKNOWN;
  return Parse::Key;
}

KeyDecoder::Parse KeyDecoder::parse_escape(Key* key, std::size_t* used) const {
  // A lone Esc may be the Esc key or the start of a sequence; only flush decides.
  if (buf_.size() < 2) return Parse::NeedMore;
  auto c1 = static_cast<unsigned char>(buf_[1]);
  if (c1 == 27) {  // Esc Esc: the first one was a real Esc.
    *used = 1;
    *key = K_ESC;
    return Parse::Key;
  }
  if (c1 != '[' && c1 != 'O') {
    // Alt+key: the terminal puts Esc before the key.
    *used = 2;
    // The case is folded, so Esc A and Esc a both give Alt+A. Esc with DEL or BS gives plain
    // Backspace, without Alt.
    if ((c1 | 0x20) >= 'a' && (c1 | 0x20) <= 'z')
      *key = alt_key(static_cast<char>(c1));
    else if (c1 >= '0' && c1 <= '9')
      *key = alt_key(static_cast<char>(c1));
    else if (c1 == 127 || c1 == 8)
      *key = K_BS;
    else
      *key = K_UNKNOWN;
    return Parse::Key;
  }
  if (c1 == 'O') {  // SS3: F1..F4 and cursor keys in application mode
    if (buf_.size() < 3) return Parse::NeedMore;
    std::size_t i = 2;
    int mod = 0;
    while (i < buf_.size() && buf_[i] >= '0' && buf_[i] <= '9') mod = mod * 10 + (buf_[i++] - '0');
    if (i >= buf_.size()) return Parse::NeedMore;
    *used = i + 1;
    switch (buf_[i]) {
      case 'P': *key = modified_function(1, mod); break;
      case 'Q': *key = modified_function(2, mod); break;
      case 'R': *key = modified_function(3, mod); break;
      case 'S': *key = modified_function(4, mod); break;
      case 'A': *key = K_UP; break;
      case 'B': *key = K_DOWN; break;
      case 'C': *key = modified_cursor(K_RIGHT, mod); break;
      case 'D': *key = modified_cursor(K_LEFT, mod); break;
      case 'H': *key = modified_cursor(K_HOME, mod); break;
      case 'F': *key = modified_cursor(K_END, mod); break;
      case 'M': *key = K_ENTER; break;
      default: *key = K_UNKNOWN; break;
    }
    return Parse::Key;
  }
  // CSI
  if (buf_.size() < 3) return Parse::NeedMore;
  if (buf_[2] == 'M') {  // X10 mouse: three bytes follow
    // The button and the 1-based coordinates each arrive offset by 32. For ESC [ M 0x20 0x2A 0x25:
    // button 0 (left), column 9, row 4.
    if (buf_.size() < 6) return Parse::NeedMore;
    int b = static_cast<unsigned char>(buf_[3]) - 32;
    int col = static_cast<unsigned char>(buf_[4]) - 33;
    int row = static_cast<unsigned char>(buf_[5]) - 33;
    *used = 6;
    // Releases, wheels and motion are reported too; only a press is a click.
    if ((b & 3) == 3 || (b & (32 | 64)) || row < 0 || col < 0) return Parse::Skip;
    *key = mouse_key(static_cast<MouseButton>(b & 3), row, col);
    return Parse::Key;
  }
  if (buf_[2] == '[') {  // Linux console F1..F5: ESC [ [ A..E
    if (buf_.size() < 4) return Parse::NeedMore;
    *used = 4;
    char f = buf_[3];
    *key = f >= 'A' && f <= 'E' ? fkey(f - 'A' + 1) : K_UNKNOWN;
    return Parse::Key;
  }
  std::size_t i = 2;
  bool sgr_mouse = buf_[2] == '<';
  if (sgr_mouse) ++i;
  // At most four parameters are kept; a ';' after the fourth keeps writing digits into the fourth.
  int params[4] = {0, 0, 0, 0};
  int np = 1;
  for (; i < buf_.size(); ++i) {
    char ch = buf_[i];
    if (ch >= '0' && ch <= '9') {
      // A parameter stops taking digits once it reaches 100000, so a long digit run cannot
      // overflow.
      if (params[np - 1] < 100000) params[np - 1] = params[np - 1] * 10 + (ch - '0');
    } else if (ch == ';') {
      if (np < 4) ++np;
    } else {
      break;
    }
  }
  if (i >= buf_.size()) {
    // Input that runs out past kMaxSequence bytes is given up as unknown; shorter input waits for
    // more.
    if (i > kMaxSequence) {
      *used = i;
      *key = K_UNKNOWN;
      return Parse::Key;
    }
    return Parse::NeedMore;
  }
  // Any byte other than a digit or ';' ends the sequence, and a final byte not handled below
  // leaves K_UNKNOWN.
  char final = buf_[i];
  *used = i + 1;
  *key = K_UNKNOWN;
  // The SGR form is ESC [ < button ; column ; row M, with 1-based coordinates and the column
  // first. ESC [<0;10;5M gives a left click at row 4, column 9; 'm' is a release.
  if (sgr_mouse) {
    if (final != 'M' && final != 'm') return Parse::Key;
    int b = params[0];
    // A press of button 0..2 counts; releases, wheels and motion do not.
    // Clicks beyond cell 255 (a huge terminal) are far outside the screen.
    if (final == 'M' && (b & (32 | 64)) == 0 && (b & 3) != 3 && np >= 3 && params[1] >= 1 && params[2] >= 1 &&
        params[1] <= 256 && params[2] <= 256) {
      *key = mouse_key(static_cast<MouseButton>(b & 3), params[2] - 1, params[1] - 1);
      return Parse::Key;
    }
    return Parse::Skip;
  }
  // Without a second parameter the modifier is 0, which means a plain key.
  int mod = np >= 2 ? params[1] : 0;
  switch (final) {
    case 'A': *key = K_UP; break;
    case 'B': *key = K_DOWN; break;
    case 'C': *key = modified_cursor(K_RIGHT, mod); break;
    case 'D': *key = modified_cursor(K_LEFT, mod); break;
    case 'H': *key = modified_cursor(K_HOME, mod); break;
    case 'F': *key = modified_cursor(K_END, mod); break;
    case 'Z': *key = K_SH_TAB; break;
    case 'P': *key = modified_function(1, mod); break;
    case 'Q': *key = modified_function(2, mod); break;
    case 'R': *key = modified_function(3, mod); break;
    case 'S': *key = modified_function(4, mod); break;
    case '~':
      // Codes 11 to 15 give F1 to F5; after the gap at 16, 17 to 21 give F6 to F10, and 23 to 24
      // give F11 to F12. So 15 is F5, 17 is F6 and 24 is F12.
      switch (params[0]) {
        case 1:
        case 7: *key = modified_cursor(K_HOME, mod); break;
        case 2: *key = K_INS; break;
        case 3: *key = K_DEL; break;
        case 4:
        case 8: *key = modified_cursor(K_END, mod); break;
        case 5: *key = modified_cursor(K_PGUP, mod); break;
        case 6: *key = modified_cursor(K_PGDN, mod); break;
        case 11: case 12: case 13: case 14: case 15: *key = modified_function(params[0] - 10, mod); break;
        case 17: case 18: case 19: case 20: case 21: *key = modified_function(params[0] - 11, mod); break;
        case 23: case 24: *key = modified_function(params[0] - 12, mod); break;
        // rxvt's shifted function keys: F3..F10 arrive as 25..34.
        case 25: case 26: *key = shift_fkey(params[0] - 22); break;
        case 28: case 29: *key = shift_fkey(params[0] - 23); break;
        case 31: case 32: case 33: case 34: *key = shift_fkey(params[0] - 24); break;
        // Any other number before '~' stays K_UNKNOWN.
        default: break;
      }
      break;
    default: break;
  }
  return Parse::Key;
}

}  // namespace term
