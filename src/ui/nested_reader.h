// A reader that runs above a form read by READE (a help picker, a browse, a
// pick list, the text editor, a sub-form) holds a NestedReader while it
// runs: Esc inside it is then its own plain Esc, not the form's leave-form
// question.
#pragma once

namespace ui {

class NestedReader {
 public:
  NestedReader();
  ~NestedReader();
  NestedReader(const NestedReader&) = delete;
  NestedReader& operator=(const NestedReader&) = delete;
};

}  // namespace ui
