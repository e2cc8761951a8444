// F1 on an input field: the field's pick list, a box explaining the field,
// or the general key help. The code lists live in the code-table layer,
// which sits above the toolkit; it hands them over through HelpLists.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "term/console.h"
#include "xbase/value.h"

namespace ui {

// What the dispatcher asks the code-table layer. Field names are the
// short names of step "field name" below, upper case.
struct HelpLists {
  // Has the field a pick list (the picker registry)?
  std::function<bool(std::string_view field)> has_picker;
  // The entries serving the field, nullptr when none are loaded.
  std::function<const std::vector<std::string>*(std::string_view field)> entries;
  // Which entries may be chosen (supplement fields: only supplement-like pay
  // titles); empty: all of them.
  std::function<std::vector<bool>(std::string_view field)> choosable;
};
void set_help_lists(HelpLists lists);

// The entries of a field's code list as the code-table layer gave them;
// nullptr when none.
const std::vector<std::string>* help_entries(std::string_view field);

// The browse pickers of the table layer (the employee picker on a name
// field): true when it dealt with the field.
using HelpBrowser = std::function<bool(std::string_view field, std::string_view variable)>;
void set_help_browser(HelpBrowser browser);

// What the dispatcher asks the layers above about the record being edited.
// Any of them may be left empty; the boxes that need it are then not shown.
struct HelpContext {
  // The table of the current work area as the table browser names it
  // (lower case, without the year: "jelenl", "idoker", "evgyer").
  std::function<std::string()> current_table;
  // The annual leave by age of the employee in the record buffer.
  std::function<int()> annual_leave;
  // The attendance codes: group headings ("LT") and code rows (" S## ...").
  std::function<std::vector<std::string>()> attendance_codes;
};
void set_help_context(HelpContext context);

// Puts `value` into the field being read, as a pick does; false when no
// field is being read.
bool help_fill_field(const xbase::Value& value);

// The field a variable edits: "X"/"Q" dropped, then a month suffix "01".."12"
// or else one trailing digit dropped (XPOT3 -> POT, XCSK05 -> CSK).
std::string help_field_name(std::string_view variable);

// The F1 dispatcher for the variable being edited (e.g. "XJOGCIM").
// A pick list's choice reaches the field through the keyboard queue.
void HELP(std::string_view procedure, int line, std::string_view variable);

// Binds F1 to HELP for the field being read (Form::active()).
void bind_help(term::Keyboard& kb);

}  // namespace ui
