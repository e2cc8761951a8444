// Print files and PDFs hold personal data (names, pay, tax numbers): they
// are created readable by user and group only, and each workstation names
// its own, so that two clerks working in one directory never overwrite or
// read each other's lists.
#pragma once

#include <string>
#include <string_view>

namespace print {

// Opens a new file with mode 0640 that becomes `path` when close_file()
// succeeds: it is written beside `path` under a temporary name and renamed
// over it at the end, so that a reader never sees half a file, a failed
// write leaves the old file as it was, and a hard link at `path` is
// replaced, not written through. A symbolic link or anything but a regular
// file at `path` is refused. The descriptor, or -1 with a message (UTF-8)
// in *error.
int open_private(const std::string& path, std::string* error);
// Writes all of `bytes`; false with a message in *error (the file is then
// not put in place).
bool write_all(int fd, std::string_view bytes, const std::string& path, std::string* error);
// Closes and puts the file in place, reporting a failed write, close (a
// full disk shows there on some file systems) or rename; after a failure
// `path` is as it was.
bool close_file(int fd, const std::string& path, std::string* error);
// Closes and throws the new file away; `path` is left as it was.
void discard_file(int fd);

// What an output file holds, for the check of its target.
enum class Output { kPdf, kPrintFile };
// Whether a PDF or print file may be written at `path` a command line
// names: never over a table, memo or index of the program (.dbf, .dbt,
// .ntx in any case); where a file is there already, only over a regular
// file holding that kind of output (a PDF begins with "%PDF"; a print file
// is text with printer control codes, no NUL byte and no PDF) or an empty
// one. False with a message (UTF-8) naming the file in *error.
bool check_output_target(const std::string& path, Output kind, std::string* error);
// Whether two paths name one file (the same file when both exist, else the
// same path).
bool same_file(const std::string& a, const std::string& b);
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
