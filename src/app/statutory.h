// The statutory constants of the payroll year 2025: minimum wages, tax and
// contribution rates, caps and the derived amounts, set as run-wide named
// values that every calculation reads by name.
#pragma once

namespace app {

// Sets every constant; the derived ones are computed from the base figures
// as the law derives them (so a change of the minimum wage carries over).
void set_statutory_constants();

}  // namespace app
