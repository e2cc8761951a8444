// The edit buffer of one input field: what the clerk types into, shaped by
// the field's picture mask. It knows nothing of the screen; the form engine
// shows it and feeds it keys.
//
// Text fields edit their characters (template positions only; literals stay
// put, and with @R they are not part of the value). Numbers edit the
// formatted digits: the first typed character clears the field (as @K does
// for any field), a decimal point right-aligns the integer part and moves
// to the decimals, and @E shows and accepts the decimal comma. Dates edit
// "yyyy.mm.dd"; logicals one letter.
#pragma once
#include <string>
#include <string_view>

#include "xbase/picture.h"
#include "xbase/value.h"

namespace ui {

class FieldEditor {
 public:
  FieldEditor(const xbase::Value& value, std::string_view picture);

  enum class Typed {
    Ok,       // accepted
    Refused,  // the mask does not allow the character here
    Filled,   // accepted, and it filled the last position
  };
  Typed type_char(unsigned char c, bool insert);

  void left();
  void right();
  void home();
  void end();
  void backspace();
  void del();
  void clear_to_end();  // Ctrl+Y
  void undo();          // Ctrl+U: the contents the field had on entry
  // Replaces the buffer with a value (a picker's choice, a hot key).
  void reset(const xbase::Value& value);

  // The value the buffer stands for. False when it stands for none (an
  // invalid date); *out is then untouched.
  bool value(xbase::Value* out) const;
  bool changed() const { return buffer_ != original_; }

  // What the field shows: display_width() characters of the buffer from
  // display_offset() (@S fields scroll), with the decimal comma for @E.
  std::string display_text() const;
  int display_width() const;
  int display_offset() const;
  int cursor() const { return cursor_; }  // position in the buffer
  const std::string& buffer() const { return buffer_; }
  int width() const { return static_cast<int>(buffer_.size()); }
  xbase::Type type() const { return type_; }

 private:
  bool editable(int pos) const;
  bool accepts(int pos, unsigned char c) const;
  unsigned char shape(int pos, unsigned char c) const;
  int first_editable() const;
  int last_editable() const;
  int next_editable(int pos) const;
  int prev_editable(int pos) const;
  void clear_all();
  void to_decimals();
  std::string initial_buffer(const xbase::Value& v) const;

  xbase::Type type_;
  xbase::Picture pic_;
  std::string tmpl_;  // one template character per buffer position
  int value_len_ = 0;  // the text value's length
  int number_width_ = 0;
  int decimals_ = 0;
  int point_ = -1;  // position of the decimal point in a number's buffer
  std::string buffer_;
  std::string original_;
  int cursor_ = 0;
  bool clear_pending_ = false;
};

}  // namespace ui
