// The cost-centre window of the entry page: F1 in the field of the
// allocation mode (hours LEORA, percent EGYEBBER, amount ALAPBER) shows the
// employee's cost-centre rows of the month (leorak) in a box, lets them be
// edited, and keeps the rows until they add up to the record.
#pragma once

#include <optional>

#include "payroll/monthly_entry.h"
#include "term/keyboard.h"

namespace payroll {

// The mode whose window the field `name` ("XLEORA" ...) opens for the
// current employee and company options, if any.
std::optional<CostMode> cost_window_mode(std::string_view name);

// Binds F1 so that in the field of the mode it opens the window (when
// leorak<YY>.dbf exists); elsewhere F1 does what it did before.
void install_cost_centre_keys(term::Keyboard& kb);

}  // namespace payroll
