// The form engine (GET/READ): input fields at screen positions, each editing
// a value held by reference (a record-buffer memvar such as XNEV), shaped by
// a picture mask, with a pre-validation ("when") and a validation ("valid")
// callback. Fields are read in screen order; calculations run as validations
// in that order, so a refused value keeps the cursor in its field.
//
// Keys while a field is edited: characters, Left/Right, Home/End, Backspace,
// Del, Ins (insert/overwrite, for all forms), Ctrl+Y (clear to the end),
// Ctrl+U (undo the field), Enter/Down/Tab (next field), Up/Shift+Tab
// (previous), Ctrl+W (accept the form), PgDn/PgUp (confirm: every remaining
// field is validated in order; the first refusal stops there), Esc (leave the
// form, only when the form's Esc switch is on). A key bound to a hot key
// handler runs the handler instead, with this form reachable through
// Form::active().
#pragma once
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "term/console.h"
#include "ui/field_editor.h"
#include "xbase/value.h"

namespace ui {

class Form;

enum class FieldExit {
  Next,      // Enter, Down, Tab, or typing past the end without confirm mode
  Previous,  // Up, Shift+Tab
  Top,       // Ctrl+Home
  Bottom,    // Ctrl+End
  Confirm,   // PgDn / PgUp: validate every remaining field
  Write,     // Ctrl+W: accept the form as it is
  Escape,    // Esc with the form's Esc switch on
};

using Check = std::function<bool(Form&)>;
// A field's reader: edits the field and says how it was left. The default is
// Form::edit_field; a replacement (the calendar reader of date fields)
// usually wraps it.
using Reader = std::function<FieldExit(Form&)>;
// Sees each key before the field does; true when it dealt with the key.
using KeyFilter = std::function<bool(Form&, term::Key)>;

struct Field {
  int row = 0;
  int col = 0;
  std::string name;  // the variable's name, e.g. "XNEV" (F1 help reads it)
  xbase::Value* var = nullptr;
  std::string picture;
  Check when;
  Check valid;
  Reader reader;
  std::string colors;  // empty: the console's colours

  Field& pre(Check c) {
    when = std::move(c);
    return *this;
  }
  Field& post(Check c) {
    valid = std::move(c);
    return *this;
  }
  Field& read_with(Reader r) {
    reader = std::move(r);
    return *this;
  }
};

enum class ReadResult { Accepted, Escaped };

class Form {
 public:
  explicit Form(term::Console& console) : console_(console) {}
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  // Adds a field; the reference stays valid for the form's life.
  Field& add(int row, int col, std::string name, xbase::Value& var, std::string picture = {});

  // Runs the form until it is accepted (moving past the last field,
  // Ctrl+W, a confirm) or left with Esc. Keys stuffed into the queue that are
  // still there when the form ends are dropped: they were meant for it.
  ReadResult read();
  bool updated() const { return updated_; }

  void set_escape(bool on) { escape_ = on; }  // Esc ends the form
  bool escape() const { return escape_; }
  void set_confirm(bool on) { confirm_ = on; }  // a full field waits for Enter
  static bool insert_mode();
  static void set_insert_mode(bool on);

  // The innermost form being read, or nullptr.
  static Form* active();
  // The field being read (nullptr outside read()).
  Field* current() { return current_ >= 0 ? &fields_[static_cast<std::size_t>(current_)] : nullptr; }
  int current_index() const { return current_; }
  // Width on screen of the current field (0 outside read()).
  int current_width() const { return live_ ? live_->display_width() : 0; }
  // The current field's edit buffer, also while its validation runs
  // (nullptr between fields).
  FieldEditor* editor() { return live_ ? &*live_ : nullptr; }
  // The current field's contents as text: trimmed text, a date in
  // "yyyy.mm.dd", a number without leading blanks (what Alt+C copies).
  std::string current_text() const;

  // The default reader of a field.
  FieldExit edit_field(const KeyFilter& filter = {});
  // Redraws one field or all of them from their variables.
  void show_field(std::size_t i);
  void show_all();

  term::Console& console() { return console_; }
  std::size_t size() const { return fields_.size(); }
  Field& field(std::size_t i) { return fields_[i]; }

 private:
  term::ColorSet colors_of(const Field& f) const;

  term::Console& console_;
  std::deque<Field> fields_;
  int current_ = -1;
  // The edit buffer of the current field. It outlives a refused validation,
  // so that editing goes on where it stopped (typing after a refused "50"
  // gives "507", not "7").
  std::optional<FieldEditor> live_;
  bool escape_ = false;
  bool confirm_ = false;
  bool updated_ = false;
};

}  // namespace ui
