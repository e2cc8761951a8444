// The employee record's pages in the generic record dialogues (FELVITEL,
// KERESES of store/dialogue.h) and what the employee search adds to them:
// the extra bottom-line choices, the hot keys, KORABBI, the deletion
// question that names the person's other records.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace employee {

// One input field of a page: its label at (row, col), the field right
// after the label and a blank.
struct PageItem {
  int row;
  int col;
  std::string_view label;  // code page 852
  std::string_view field;  // dolgoz field name without the X
  std::string_view picture = {};
};

// The items of page 1..5 (page 5 only matters with CTBS); empty for
// another page number.
const std::vector<PageItem>& page_items(int page);
// The column where an item's field starts, and its width on screen.
int field_column(const PageItem& item);
int field_display_width(const PageItem& item);

// KORABBI: a new employee record with the identity of the shown one and a
// personal number not yet in use (the shown one with the next free twelfth
// character). True when it was appended; it is the current record then.
bool KORABBI();

// A free personal number like `szemszam`: the same first eleven characters
// and the first twelfth character ("1".."9", "A".."Z") no record has.
// Empty when none is free.
std::string free_personal_number(std::string_view szemszam);

// The question before deleting the employee in the buffer: the standard one,
// or, when the person has monthly records, intra-month payments or benefit
// records, one that names them.
std::string deletion_question(std::string_view szemszam);

// Registers the employee subject of the record dialogues and the
// employee operations (KORABBI).
void register_operations();

}  // namespace employee
