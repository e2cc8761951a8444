// The key space of the console. Characters arrive as their code page 852
// byte (so every Hungarian letter is one key between 128 and 255); control
// keys keep their ASCII codes; everything else lives above 255. Mouse clicks
// are keys too, carrying their button and cell, so that they can pass
// through the keyboard queue like any other key.
#pragma once
#include <string>
#include <string_view>

namespace term {

using Key = int;

enum : Key {
  K_NONE = -1,  // no key (a timeout)
  K_CTRL_A = 1,
  K_CTRL_B = 2,
  K_CTRL_C = 3,
  K_CTRL_D = 4,
  K_CTRL_E = 5,
  K_CTRL_F = 6,
  K_BS = 8,
  K_TAB = 9,
  K_ENTER = 13,
  K_CTRL_N = 14,
  K_CTRL_T = 20,
  K_CTRL_U = 21,
  K_CTRL_V = 22,
  K_CTRL_W = 23,
  K_CTRL_X = 24,
  K_CTRL_Y = 25,
  K_ESC = 27,

  K_UP = 0x100,
  K_DOWN,
  K_LEFT,
  K_RIGHT,
  K_HOME,
  K_END,
  K_PGUP,
  K_PGDN,
  K_INS,
  K_DEL,
  K_SH_TAB,
  K_CTRL_LEFT,
  K_CTRL_RIGHT,
  K_CTRL_HOME,
  K_CTRL_END,
  K_CTRL_PGUP,
  K_CTRL_PGDN,

  K_F1 = 0x120,  // K_F1 .. K_F1 + 11
  K_SH_F1 = 0x130,
  K_CTRL_F1 = 0x140,
  K_ALT_F1 = 0x150,
  K_ALT_A = 0x160,  // K_ALT_A .. K_ALT_A + 25
  K_ALT_0 = 0x180,  // K_ALT_0 .. K_ALT_0 + 9

  K_UNKNOWN = 0x1FF,  // an input sequence the decoder does not know

  K_MOUSE_BASE = 0x1000000,
};

constexpr Key fkey(int n) { return K_F1 + n - 1; }
constexpr Key shift_fkey(int n) { return K_SH_F1 + n - 1; }
constexpr Key ctrl_fkey(int n) { return K_CTRL_F1 + n - 1; }
constexpr Key alt_fkey(int n) { return K_ALT_F1 + n - 1; }
constexpr Key alt_key(char letter) {
  return letter >= '0' && letter <= '9' ? K_ALT_0 + (letter - '0')
                                        : K_ALT_A + ((letter | 0x20) - 'a');
}
inline constexpr Key K_ALT_C = alt_key('c');
inline constexpr Key K_ALT_V = alt_key('v');

// LeftDouble: the second left press on the same cell in quick succession
// (the terminal device tells them apart; the decoder reports single presses).
enum class MouseButton { Left = 0, Middle = 1, Right = 2, LeftDouble = 3 };

constexpr Key mouse_key(MouseButton b, int row, int col) {
  return K_MOUSE_BASE + (static_cast<int>(b) << 16) + ((row & 0xFF) << 8) + (col & 0xFF);
}
constexpr bool is_mouse(Key k) { return k >= K_MOUSE_BASE; }
constexpr MouseButton mouse_button(Key k) { return static_cast<MouseButton>((k >> 16) & 0xFF); }
constexpr int mouse_row(Key k) { return (k >> 8) & 0xFF; }
constexpr int mouse_col(Key k) { return k & 0xFF; }
// A left click, single or double.
constexpr bool is_left_click(Key k) {
  return is_mouse(k) && (mouse_button(k) == MouseButton::Left || mouse_button(k) == MouseButton::LeftDouble);
}

// A printable character of code page 852 (what may be typed into a field).
constexpr bool is_char_key(Key k) { return k >= 32 && k <= 255 && k != 127; }

// "{F1}", "{Alt+C}", "x" ... the names the key scripts use.
std::string key_name(Key k);
// The key of a name without braces ("PgDn", "Ctrl+F3", "Alt+C"); K_NONE when
// the name is unknown.
Key key_from_name(std::string_view name);

}  // namespace term
