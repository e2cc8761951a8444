// Opening tables and taking locks with retries, as every workstation of a
// shared company directory must: another process holding a file or a record
// is a reason to wait and try again, never an error. A wait is made of
// blocking lock requests, so the next try follows the holder's release at
// once instead of a sleep; the keyboard is looked at every quarter second
// meanwhile, and a key pressed ends the wait.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "dbf/table.h"

namespace store {

// Opens `path` (".dbf" added) in the current work area under `alias` (the
// file's stem when empty), shared or exclusive. While another process holds
// the file it waits up to a second, until the file is let go, and tries
// again, `tries` times in all (0: no limit). False when the table is not
// open; last_open_status() tells why.
[[nodiscard]] bool NETUSE(const std::string& path, std::string_view alias, bool shared, int tries);
dbf::Status last_open_status();
const std::string& last_open_error();
// The message for a failed open: "Más matatja!  " + file name when another
// process holds it, a message naming the damage otherwise.
std::string open_failure_message(const std::string& path);

// Locks the current record / the whole table of the current work area: one
// try, then half-second waits (each ended by the release) and a try after
// each, while `seconds` last (0: until it succeeds).
[[nodiscard]] bool RECLOCK(double seconds);
[[nodiscard]] bool FILLOCK(double seconds);
// Appends a blank record, which becomes current and locked, on the same
// schedule.
[[nodiscard]] bool ADDREC(double seconds);

// The write pattern of every change: the current record locked (5 seconds),
// changed, committed and unlocked. When the lock cannot be had "Más matat
// itt!" is shown and the change is dropped; false then.
[[nodiscard]] bool write_locked(const std::function<void(dbf::Table&)>& change);
// The same for a new record (ADDREC).
[[nodiscard]] bool append_locked(const std::function<void(dbf::Table&)>& fill);

// The current table of the run's work areas, or nullptr.
dbf::Table* current_table();

}  // namespace store
