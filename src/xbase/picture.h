// Picture masks: "@<functions> <template>", as used by TRANSFORM, by every
// input field and by every printed list.
#pragma once

#include <string>
#include <string_view>

#include "xbase/value.h"

namespace xbase {

struct Picture {
  // Functions (the letters after '@').
  bool zero_blank = false;   // @Z: zero (or an empty value) shows as blanks
  bool european = false;     // @E: decimal comma and thousands point
  bool insert_literals = false;  // @R: template literals shown, not stored
  bool clear_on_type = false;    // @K: the first non-cursor key clears the field
  bool upper = false;        // @!: letters to upper case
  bool left_justify = false;  // @B: numbers left-justified
  bool credit = false;       // @C: " CR" after positive numbers
  bool debit = false;        // @X: " DB" after negative numbers
  bool parens = false;       // @(: negative numbers in parentheses
  int scroll_width = 0;      // @S<n>: the field shows n characters and scrolls
  std::string tmpl;          // the template; empty when the mask has none

  bool has_template() const { return !tmpl.empty(); }
};

Picture parse_picture(std::string_view picture);

// Template characters that stand for a character of the value (everything
// else in a template is a literal).
bool is_template_char(char c, Type t);

std::string transform(const Value& v, const Picture& p);
std::string transform(const Value& v, std::string_view picture);

}  // namespace xbase
