// DOS paths onto this machine. The program has always named its files as
// DOS paths ("\ORVANEK\BER\", "H:\ORVANEK\BER\DEMO\2025\", "..\2026\log.dbf");
// the run context keeps them so, and this one function turns them into
// paths here:
//   - a drive is a directory: drive X is $BER_DRIVE_X, else $BER_DRIVE (the
//     current drive), default "/";
//   - a path without a drive uses the current drive; one that does not start
//     with a backslash is relative to the working directory;
//   - each component is matched case-insensitively against what exists.
#pragma once

#include <string>
#include <string_view>

namespace app {

// The path here for a DOS path (no trailing separator; "." for "").
std::string dos_path(std::string_view dos);

// The directory of a drive letter.
std::string drive_root(char letter);

// The current drive letter of DOS paths built by the program.
inline constexpr char kCurrentDrive = 'C';

// A path component that comes from data or the keyboard (a company
// directory name, a year directory): empty when it is safe, else why not
// (UTF-8, for messages). Separators, drive colons, "." and "..", control
// characters and an empty name are refused.
std::string component_problem(std::string_view name);

}  // namespace app
