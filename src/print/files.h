// Print files and PDFs hold personal data (names, pay, tax numbers): they
// are created readable by user and group only, and each workstation names
// its own, so that two clerks working in one directory never overwrite or
// read each other's lists.
#pragma once

#include <string>
#include <string_view>

namespace print {

// Opens `path` for writing, creating or emptying it, with mode 0640 whatever
// the file had before; a symbolic link there is refused. The descriptor, or
// -1 with a message (UTF-8) in *error.
int open_private(const std::string& path, std::string* error);
// Writes all of `bytes`; false with a message in *error.
bool write_all(int fd, std::string_view bytes, const std::string& path, std::string* error);
// Closes, reporting a failed close (a full disk shows there on some file
// systems).
bool close_file(int fd, const std::string& path, std::string* error);
// The whole file; false with a message in *error.
bool read_file(const std::string& path, std::string* bytes, std::string* error);

// This workstation's name in file names: the host name in lower case,
// letters, digits and '-' only, at most 24 characters ("ws" when empty).
std::string workstation();

// The print file of a report in the working directory: the six-letter
// prefix in lower case, "00" (US), "_" and the workstation, ".prn"
// ("bjegyz00_kati-pc.prn").
std::string print_file_path(std::string_view prefix);

// The file name without its last extension ("a/b.prn" -> "a/b").
std::string without_extension(const std::string& path);

}  // namespace print
