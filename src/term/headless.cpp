/*
 * Parses key scripts into key lists and replays them as a console device. parse_key_script walks
 * the text once. Braces name a special key, a click or {Wait} (stored as K_NONE), with an optional
 * *count. Every other character is decoded from UTF-8 into its code page 852 byte.
 * HeadlessBackend::read_key hands the keys out in order, then Esc, then throws. dump_screen turns
 * the kept screen back into UTF-8 lines.
 */
#include "term/headless.h"

#include <cctype>

#include "xbase/codepage.h"
#include "xbase/strings.h"

namespace term {

namespace {

// read_key increments past_end_ before comparing, so reads 1 to 1000 after the script return Esc
// (or K_NONE) and read 1001 throws.
constexpr long kEscapesAfterScript = 1000;

// Unlike key names, these prefixes are case-sensitive. "Click 3,10" gives a left click at row 3,
// column 10.
bool parse_click(std::string_view name, std::vector<Key>* out) {
  MouseButton b;
  if (name.rfind("Click ", 0) == 0) {
    b = MouseButton::Left;
    name.remove_prefix(6);
  } else if (name.rfind("DClick ", 0) == 0) {
    b = MouseButton::LeftDouble;
    name.remove_prefix(7);
  } else if (name.rfind("RClick ", 0) == 0) {
    b = MouseButton::Right;
    name.remove_prefix(7);
  } else {
    return false;
  }
  int row = 0, col = 0;
  std::size_t comma = name.find(',');
  // Rejects a missing comma, an empty row ("Click ,5") and an empty column ("Click 5,").
  if (comma == std::string_view::npos || comma == 0 || comma + 1 >= name.size()) return false;
  for (char c : name.substr(0, comma)) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    row = row * 10 + (c - '0');
    // Each part must fit the 8 bits mouse_key keeps, and stopping early also keeps long digit runs
    // from overflowing.
    if (row > 255) return false;
  }
  for (char c : name.substr(comma + 1)) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    col = col * 10 + (c - '0');
    if (col > 255) return false;
  }
  out->push_back(mouse_key(b, row, col));
  return true;
}

}  // namespace

// Stops at the first error and returns the keys parsed so far together with the message.
KeyScript parse_key_script(std::string_view s) {
  KeyScript r;
  std::size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    if (c == '\n' || c == '\r') {
      ++i;
      continue;
    }
    if (c == '{') {
      // "{{" is a literal brace; a "}" outside a name goes down the ordinary character path.
      if (i + 1 < s.size() && s[i + 1] == '{') {
        r.keys.push_back('{');
        i += 2;
        continue;
      }
      // A name ends at the first '}', so no name can contain one.
      std::size_t close = s.find('}', i);
      if (close == std::string_view::npos) {
        r.error = "unclosed '{' at offset " + std::to_string(i);
        return r;
      }
      std::string_view name = s.substr(i + 1, close - i - 1);
      int times = 1;
      // Only the last '*' counts, and only if something follows it: "{Enter*}" keeps the '*' and
      // fails as an unknown key.
      if (std::size_t star = name.rfind('*'); star != std::string_view::npos && star + 1 < name.size()) {
        times = 0;
        for (char d : name.substr(star + 1)) {
          // The limit is checked before each digit, so "*100000" is accepted and "*1000000" is
          // rejected.
          if (!std::isdigit(static_cast<unsigned char>(d)) || times > 10000) {
            times = -1;
            break;
          }
          times = times * 10 + (d - '0');
        }
        if (times < 0) {
          r.error = "bad repeat count in {" + std::string(name) + "}";
          return r;
        }
        name = name.substr(0, star);
      }
      std::vector<Key> one;
      // "Wait" must match exactly; other names go through the case-insensitive key_from_name.
      if (name == "Wait") {
        one.push_back(K_NONE);
      } else if (!parse_click(name, &one)) {
        Key k = key_from_name(name);
        if (k == K_NONE) {
          r.error = "unknown key {" + std::string(name) + "}";
          return r;
        }
        one.push_back(k);
      }
      // A count of 0 ("{Enter*0}") adds no key at all.
      for (int t = 0; t < times; ++t) r.keys.push_back(one[0]);
      i = close + 1;
      continue;
    }
    std::size_t at = i;
    // decode_utf8 moves i past the whole character.
    char32_t u = xbase::decode_utf8(s, i);
    int b = xbase::unicode_to_cp852(u);
    // U+FFFD is refused even when written literally, since it cannot be told apart from a decoding
    // failure.
    if (u == 0xFFFD || b < 0) {
      r.error = "character at offset " + std::to_string(at) + " is not in code page 852";
      return r;
    }
    r.keys.push_back(b == '\t' ? K_TAB : b);
  }
  return r;
}

Key HeadlessBackend::read_key(int timeout_ms) {
  // With a blocking read, each {Wait} is consumed and skipped. With a timeout, it is consumed and
  // reported as no key.
  while (next_ < script_.size()) {
    Key k = script_[next_++];
    if (k != K_NONE) return k;
    if (timeout_ms >= 0) return K_NONE;  // {Wait}: the timeout passes
  }
  // Polls past the end count toward the limit too, not only blocking reads.
  if (++past_end_ > kEscapesAfterScript) throw ScriptExhausted();
  return timeout_ms >= 0 ? K_NONE : K_ESC;
}

std::string dump_screen(const Screen& s) {
  std::string out;
  for (int r = 0; r < Screen::kRows; ++r) {
    std::string row = s.read_row(r);
    // Trailing blanks are trimmed while the row is still code page 852 bytes, before conversion.
    out += xbase::cp852_to_utf8(xbase::rtrim(row));
    out += '\n';
  }
  return out;
}

}  // namespace term
