/*
 * Translates keys to and from the names key scripts use. A shared table covers the cursor and
 * editing keys. The function-key, Alt and Ctrl families are computed from their numeric ranges.
 * Names match case-insensitively.
 */
#include "term/keys.h"

#include <cctype>
#include <string>

namespace term {

namespace {

struct Named {
  const char* name;
  Key key;
};

// key_name takes the first entry that matches a key, so "Shift+Tab" and "BS" win over their
// aliases.
constexpr Named kNames[] = {
    {"Enter", K_ENTER},      {"Esc", K_ESC},           {"Tab", K_TAB},
    {"Shift+Tab", K_SH_TAB}, {"Sh+Tab", K_SH_TAB},     {"BS", K_BS},
    {"Backspace", K_BS},     {"Up", K_UP},             {"Down", K_DOWN},
    {"Left", K_LEFT},        {"Right", K_RIGHT},       {"Home", K_HOME},
    {"End", K_END},          {"PgUp", K_PGUP},         {"PgDn", K_PGDN},
    {"Ins", K_INS},          {"Del", K_DEL},           {"Ctrl+Left", K_CTRL_LEFT},
    {"Ctrl+Right", K_CTRL_RIGHT}, {"Ctrl+Home", K_CTRL_HOME}, {"Ctrl+End", K_CTRL_END},
    {"Ctrl+PgUp", K_CTRL_PGUP},   {"Ctrl+PgDn", K_CTRL_PGDN}, {"Space", ' '},
};

bool iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

bool strip_prefix(std::string_view& s, std::string_view p) {
  if (s.size() < p.size() || !iequal(s.substr(0, p.size()), p)) return false;
  s.remove_prefix(p.size());
  return true;
}

// Accepts only F1 to F12 in either case, and returns 0 for anything else. "F13" and "F" give 0,
// while "F01" gives 1.
int function_number(std::string_view s) {
  if (s.size() < 2 || (s[0] != 'F' && s[0] != 'f')) return 0;
  int n = 0;
  for (char c : s.substr(1)) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
    if (n > 12) return 0;
  }
  return n;
}

}  // namespace

std::string key_name(Key k) {
  // Mouse keys are checked first because they lie far above every other range and would otherwise
  // end as "{?n}".
  if (is_mouse(k)) {
    const char* b = mouse_button(k) == MouseButton::Right        ? "RClick "
                    : mouse_button(k) == MouseButton::Middle     ? "MClick "
                    : mouse_button(k) == MouseButton::LeftDouble ? "DClick "
                                                                 : "Click ";
    return "{" + std::string(b) + std::to_string(mouse_row(k)) + "," + std::to_string(mouse_col(k)) + "}";
  }
  for (const auto& n : kNames)
    if (n.key == k && k != ' ') return "{" + std::string(n.name) + "}";
  if (k >= K_F1 && k < K_F1 + 12) return "{F" + std::to_string(k - K_F1 + 1) + "}";
  if (k >= K_SH_F1 && k < K_SH_F1 + 12) return "{Shift+F" + std::to_string(k - K_SH_F1 + 1) + "}";
  if (k >= K_CTRL_F1 && k < K_CTRL_F1 + 12) return "{Ctrl+F" + std::to_string(k - K_CTRL_F1 + 1) + "}";
  if (k >= K_ALT_F1 && k < K_ALT_F1 + 12) return "{Alt+F" + std::to_string(k - K_ALT_F1 + 1) + "}";
  if (k >= K_ALT_A && k < K_ALT_A + 26) return std::string("{Alt+") + static_cast<char>('A' + k - K_ALT_A) + "}";
  if (k >= K_ALT_0 && k < K_ALT_0 + 10) return std::string("{Alt+") + static_cast<char>('0' + k - K_ALT_0) + "}";
  // The table is checked before this line, so 8, 9 and 13 come out as BS, Tab and Enter, not as
  // Ctrl letters.
  if (k >= 1 && k <= 26) return std::string("{Ctrl+") + static_cast<char>('A' + k - 1) + "}";
  if (k == K_UNKNOWN) return "{Unknown}";
  if (k == K_NONE) return "{None}";
  // Any other byte, including code page 852 letters, prints as itself, without braces.
  if (k >= 0 && k <= 255) return std::string(1, static_cast<char>(k));
  return "{?" + std::to_string(k) + "}";
}

Key key_from_name(std::string_view name) {
  for (const auto& n : kNames)
    if (iequal(name, n.name)) return n.key;
  std::string_view s = name;
  // After Shift+ only function keys are accepted; "Shift+Tab" has already matched the table.
  if (strip_prefix(s, "Shift+") || strip_prefix(s, "Sh+")) {
    int f = function_number(s);
    return f ? shift_fkey(f) : K_NONE;
  }
  if (strip_prefix(s, "Ctrl+")) {
    if (int f = function_number(s)) return ctrl_fkey(f);
    // "Ctrl+u" gives 21, which is K_CTRL_U; "Ctrl+H" gives 8, the same key as Backspace.
    if (s.size() == 1 && std::isalpha(static_cast<unsigned char>(s[0])))
      return (std::tolower(static_cast<unsigned char>(s[0])) - 'a') + 1;
    return K_NONE;
  }
  if (strip_prefix(s, "Alt+")) {
    if (int f = function_number(s)) return alt_fkey(f);
    // A single letter or digit is accepted, so "Alt+C" and "Alt+7" both work.
    if (s.size() == 1 && std::isalnum(static_cast<unsigned char>(s[0]))) return alt_key(s[0]);
    return K_NONE;
  }
  if (int f = function_number(s)) return fkey(f);
  // A single plain character such as "a" is not a name and gives K_NONE.
  return K_NONE;
}

}  // namespace term
