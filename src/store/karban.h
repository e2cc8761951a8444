// The table maintenance: every table of the year opened in a fixed order,
// missing ones created, structures migrated and deleted records packed
// (when the tables are had exclusively), a few code-table entries repaired,
// and the indexes built where they are missing or stale. The six main
// tables stay open afterwards (dolgozo, rendsz, eseti, kiesok, evgyer,
// vegzett); the others are closed again.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace store {

// shared: open the tables shared (network mode) or exclusively.
// rebuild: delete every index file first, so that all are built anew.
// test: migrate and pack (only when not shared).
// A table that will not open ends the program through the exit routine.
void KARBAN(bool shared, bool rebuild, bool test);

// Tries to have rendsz<YY> exclusively (5 attempts). When somebody else has
// it, shows `refusal` and opens it again as it was (shared in network
// mode, with its index); false then, and the caller gives up.
bool exclusive_guard(std::string_view refusal);

// The menu's "Indexelés, karbantartás": the guard in network mode, the full
// maintenance with deleted records visible, then shared again in network
// mode. False when the guard refused.
bool maintenance_from_menu();

// Called after each table of the maintenance with its file name and the
// seconds it took (the start benchmark prints them); empty: nothing.
void set_step_timer(std::function<void(const std::string& file, double seconds)> fn);
// The code tables above the store install the 08-return code list loader
// that the maintenance runs after the constants (none: the step is skipped).
void set_code_list_loader(std::function<void()> fn);

// The index files of a table, built or opened by the maintenance.
std::string index_file(const std::string& dir, const std::string& name);

}  // namespace store
