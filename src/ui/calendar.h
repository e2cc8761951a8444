// The month calendar that date fields open on F1 (or on Enter over a date
// that does not exist), and the reader that gives date fields this help.
#pragma once
#include <cstdint>

#include "term/console.h"
#include "ui/form.h"

namespace ui {

// The calendar popup with its top-left corner at (row, col), starting on
// `date` (today when empty). Enter returns the highlighted date; Esc returns
// `date` and sets *cancelled. The screen, colours and cursor under the box
// are restored.
std::int32_t POPUPCAL(term::Console& con, int row, int col, std::int32_t date, bool* cancelled);

// Where the popup of a date field at (row, col) opens.
int calendar_top(int field_row);
int calendar_left(int field_col);

// The reader of date fields (Field::read_with(GETCALENDARREADER)): F1, and
// Enter on a date that does not exist, open the calendar; a date chosen
// there goes into the field and the cursor moves on, Esc leaves the field as
// it was entered with the cursor in it. F1's own binding rests meanwhile.
FieldExit GETCALENDARREADER(Form& form);

// True when `day` is shown as a holiday: the registered UNNEP, else Sundays.
bool calendar_holiday(std::int32_t day);

}  // namespace ui
