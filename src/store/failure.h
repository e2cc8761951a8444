// A table operation that failed, shown to the user: the table's own error,
// which names the file and what went wrong. A write that fails is never
// passed over as if it had been made.
#pragma once

#include <string>

#include "dbf/table.h"
#include "store/session.h"

namespace store {

// `text` with the directory of `path` left out wherever it names a file
// there: a message has one row, and the file name is what tells.
inline std::string without_directory(std::string text, const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return text;
  const std::string dir = path.substr(0, slash + 1);
  for (std::size_t at = text.find(dir); at != std::string::npos; at = text.find(dir, at)) text.erase(at, dir.size());
  return text;
}

// The error of `t` after the failure `s`, to be shown.
inline std::string table_error(const dbf::Table& t, dbf::Status s) {
  const std::string& e = t.last_error();
  return without_directory(e.empty() ? t.path() + ": " + dbf::status_name(s) : e, t.path());
}

// Shows the error of `t` (a message that waits for a key) when `s` is a
// failure, and returns true then:
//   if (report_failure(t, t.commit())) return false;
inline bool report_failure(const dbf::Table& t, dbf::Status s) {
  if (s == dbf::Status::kOk) return false;
  message(table_error(t, s));
  return true;
}

// Reads the current record of `t` again from the file, the failure of that
// shown: after a write that failed, the record in memory still holds what
// was not written, and must not be shown or read back as stored.
inline bool reread_record(dbf::Table& t) { return !report_failure(t, t.go_to(t.recno())); }

}  // namespace store
