#include "employee/import_journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "dbf/names.h"
#include "xbase/date.h"
#include "xbase/number.h"
#include "xbase/strings.h"

namespace employee {

namespace {

constexpr char kMagic[] = "BER-JNL1";
constexpr char kEnd[] = "END.";
// How long the undo waits for the table's file lock: an import that holds
// it is alive, and its journal is not ours to undo.
constexpr int kLockTries = 20;
constexpr auto kLockPause = std::chrono::milliseconds(100);

std::string errno_text(const std::string& path, const char* what) {
  return path + ": " + what + " (" + std::strerror(errno) + ")";
}

// ---- encoding -------------------------------------------------------------------

void put_u32(std::string* out, std::uint32_t n) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
}
void put_str(std::string* out, std::string_view s) {
  put_u32(out, static_cast<std::uint32_t>(s.size()));
  out->append(s);
}

struct Reader {
  std::string_view data;
  bool ok = true;
  std::uint32_t u32() {
    if (data.size() < 4) {
      ok = false;
      return 0;
    }
    std::uint32_t n = 0;
    for (int i = 0; i < 4; ++i) n |= static_cast<std::uint32_t>(static_cast<unsigned char>(data[i])) << (8 * i);
    data.remove_prefix(4);
    return n;
  }
  std::string str() {
    const std::uint32_t n = u32();
    if (!ok || data.size() < n) {
      ok = false;
      return {};
    }
    std::string s(data.substr(0, n));
    data.remove_prefix(n);
    return s;
  }
};

struct Journal {
  std::string table;
  std::uint32_t count = 0;
  struct Field {
    std::string name, before, after;
  };
  struct Record {
    std::uint32_t recno = 0;
    std::vector<Field> fields;
  };
  std::vector<Record> updates;
  std::vector<std::string> appended;
};

bool parse(std::string_view bytes, Journal* j) {
  if (bytes.substr(0, sizeof kMagic - 1) != kMagic) return false;
  Reader r{bytes.substr(sizeof kMagic - 1)};
  j->table = r.str();
  j->count = r.u32();
  const std::uint32_t nu = r.u32();
  for (std::uint32_t i = 0; r.ok && i < nu; ++i) {
    Journal::Record rec;
    rec.recno = r.u32();
    const std::uint32_t nf = r.u32();
    for (std::uint32_t k = 0; r.ok && k < nf; ++k) {
      Journal::Field f;
      f.name = r.str();
      f.before = r.str();
      f.after = r.str();
      rec.fields.push_back(std::move(f));
    }
    j->updates.push_back(std::move(rec));
  }
  const std::uint32_t na = r.u32();
  for (std::uint32_t i = 0; r.ok && i < na; ++i) j->appended.push_back(r.str());
  return r.ok && r.data == kEnd;
}

// The value a stored form stands for in field `f`.
xbase::Value from_stored(const dbf::Field& f, const std::string& s) {
  switch (f.type) {
    case 'N':
      return xbase::Value::number(std::strtod(std::string(xbase::alltrim(s)).c_str(), nullptr), f.dec, f.len);
    case 'D':
      return xbase::Value::day(xbase::stod(s));
    case 'L':
      return xbase::Value::logical(s == "T");
    case 'M':
      return xbase::Value::memo(s);
    default:
      return xbase::Value::text(s);
  }
}

// ---- files ----------------------------------------------------------------------

bool read_file(const std::string& path, std::string* out, std::string* error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *error = errno_text(path, "cannot read");
    return false;
  }
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      *error = errno_text(path, "cannot read");
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    out->append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return true;
}

bool sync_path(const std::string& path, bool directory, std::string* error) {
  const int fd = ::open(path.c_str(), (directory ? O_DIRECTORY : 0) | O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *error = errno_text(path, "cannot open to flush");
    return false;
  }
  const bool ok = (directory ? ::fsync(fd) : ::fdatasync(fd)) == 0;
  if (!ok) *error = errno_text(path, "cannot flush");
  ::close(fd);
  return ok;
}

std::string directory_of(const std::string& path) {
  const std::string dir = std::filesystem::path(path).parent_path().string();
  return dir.empty() ? "." : dir;
}

bool write_synced(const std::string& path, const std::string& bytes, std::string* error) {
  const std::string tmp = path + ".tmp";
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0660);
  if (fd < 0) {
    *error = errno_text(tmp, "cannot write");
    return false;
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *error = errno_text(tmp, "cannot write");
      ::close(fd);
      ::unlink(tmp.c_str());
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fdatasync(fd) != 0 || ::close(fd) != 0) {
    *error = errno_text(tmp, "cannot flush");
    ::unlink(tmp.c_str());
    return false;
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    *error = errno_text(path, "cannot rename into place");
    ::unlink(tmp.c_str());
    return false;
  }
  return sync_path(directory_of(path), true, error);
}

// Every file of the table on disk: the records, the memos, the indexes.
bool sync_table(dbf::Table& t, std::string* error) {
  if (t.flush() != dbf::Status::kOk) {
    *error = t.last_error();
    return false;
  }
  if (!sync_path(t.path(), false, error)) return false;
  const std::string memo = dbf::find_existing(dbf::sibling(t.path(), ".dbt"));
  if (!memo.empty() && !sync_path(memo, false, error)) return false;
  for (int i = 0; i < t.index_count(); ++i)
    if (!sync_path(t.index(i)->path(), false, error)) return false;
  return true;
}

bool remove_journal(const std::string& path, std::string* error) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    *error = errno_text(path, "cannot remove");
    return false;
  }
  return sync_path(directory_of(path), true, error);
}

// ---- the undo -------------------------------------------------------------------

std::string trimmed_field(dbf::Table& t, int i) {
  xbase::Value v;
  if (i < 0 || t.get(i, v) != dbf::Status::kOk) return {};
  return std::string(xbase::alltrim(v.str));
}

// Takes back what the journal's import wrote (the caller holds the file
// lock). False with *error when a write failed.
bool apply_undo(dbf::Table& t, const Journal& j, std::string* report, std::string* error) {
  int restored = 0, kept = 0, removed = 0;
  for (const Journal::Record& rec : j.updates) {
    if (t.go_to(rec.recno) != dbf::Status::kOk || t.eof()) {
      *error = t.path() + ": record " + std::to_string(rec.recno) + " of the journal cannot be read";
      return false;
    }
    bool changed = false;
    for (const Journal::Field& jf : rec.fields) {
      const int i = t.field_index(jf.name);
      if (i < 0) {
        *error = t.path() + ": the journal names a field the table lacks: " + jf.name;
        return false;
      }
      const dbf::Field& f = t.fields()[static_cast<std::size_t>(i)];
      xbase::Value now;
      if (t.get(i, now) != dbf::Status::kOk) {
        *error = t.last_error();
        return false;
      }
      const std::string form = stored_form(f, now);
      if (form == jf.before) continue;  // never written, or already taken back
      if (form != jf.after) {           // changed since by someone else: theirs stands
        ++kept;
        continue;
      }
      if (t.put(i, from_stored(f, jf.before)) != dbf::Status::kOk) {
        *error = t.last_error();
        return false;
      }
      changed = true;
    }
    if (changed) {
      if (t.commit() != dbf::Status::kOk) {
        *error = t.last_error();
        return false;
      }
      ++restored;
    }
  }
  const int sz = t.field_index("SZEMSZAM");
  for (std::size_t k = 0; k < j.appended.size(); ++k) {
    const std::uint32_t n = j.count + 1 + static_cast<std::uint32_t>(k);
    if (t.go_to(n) != dbf::Status::kOk || t.eof()) break;  // it died before this append
    if (t.deleted()) continue;
    const std::string who = trimmed_field(t, sz);
    if (!who.empty() && who != j.appended[k]) continue;  // another workstation's record
    if (t.delete_record() != dbf::Status::kOk || t.commit() != dbf::Status::kOk) {
      *error = t.last_error();
      return false;
    }
    ++removed;
  }
  *report = std::to_string(restored) + " changed record(s) put back, " + std::to_string(removed) +
            " added record(s) deleted";
  if (kept) *report += ", " + std::to_string(kept) + " field(s) changed since by another workstation kept";
  return true;
}

}  // namespace

std::string stored_form(const dbf::Field& f, const xbase::Value& v) {
  switch (f.type) {
    case 'N':
      return xbase::str(v.type == xbase::Type::Num ? v.num : 0, f.len, f.dec);
    case 'D':
      return xbase::dtos(v.type == xbase::Type::Date ? v.date : 0);
    case 'L':
      return v.log ? "T" : "F";
    case 'M':
      return v.str;
    default:
      return xbase::padr(v.str, f.len);
  }
}

std::string journal_path(const dbf::Table& t) { return dbf::sibling(t.path(), ".jnl"); }

bool ImportJournal::begin(dbf::Table& t, std::uint32_t count, const std::vector<RecordChange>& updates,
                          const std::vector<std::string>& appended, std::string* error) {
  std::string bytes = kMagic;
  put_str(&bytes, dbf::stem(t.path()));
  put_u32(&bytes, count);
  put_u32(&bytes, static_cast<std::uint32_t>(updates.size()));
  for (const RecordChange& rec : updates) {
    put_u32(&bytes, rec.recno);
    put_u32(&bytes, static_cast<std::uint32_t>(rec.fields.size()));
    for (const FieldChange& c : rec.fields) {
      const dbf::Field& f = t.fields()[static_cast<std::size_t>(c.field)];
      put_str(&bytes, f.name);
      put_str(&bytes, stored_form(f, c.before));
      put_str(&bytes, stored_form(f, c.after));
    }
  }
  put_u32(&bytes, static_cast<std::uint32_t>(appended.size()));
  for (const std::string& s : appended) put_str(&bytes, s);
  bytes += kEnd;
  path_ = journal_path(t);
  if (!write_synced(path_, bytes, error)) return false;
  table_ = &t;
  return true;
}

bool ImportJournal::finish(std::string* error) {
  if (!table_) return true;
  if (!sync_table(*table_, error)) return false;
  if (!remove_journal(path_, error)) return false;
  table_ = nullptr;
  return true;
}

bool ImportJournal::undo(std::string* report) {
  if (!table_) return true;
  std::string bytes, error;
  Journal j;
  if (!read_file(path_, &bytes, &error) || !parse(bytes, &j)) {
    *report = error.empty() ? path_ + ": the journal cannot be read back" : error;
    return false;
  }
  if (!apply_undo(*table_, j, report, &error) || !sync_table(*table_, &error) || !remove_journal(path_, &error)) {
    *report = error + "; " + path_ + " is left for the next command to finish the undo";
    return false;
  }
  table_ = nullptr;
  return true;
}

Recovery undo_interrupted_import(dbf::Table& t, std::string* message) {
  const std::string path = journal_path(t);
  // What the temporary name holds was never in force: the import died
  // before its first change.
  ::unlink((path + ".tmp").c_str());
  if (::access(path.c_str(), F_OK) != 0) return Recovery::kNone;
  const bool held = t.file_locked();
  if (!held) {
    dbf::Status s = t.lock_file();
    for (int i = 1; s == dbf::Status::kLocked && i < kLockTries; ++i) {
      std::this_thread::sleep_for(kLockPause);
      s = t.lock_file();
    }
    if (s == dbf::Status::kLocked) return Recovery::kBusy;
    if (s != dbf::Status::kOk) {
      *message = t.last_error();
      return Recovery::kFailed;
    }
  }
  struct Unlock {
    dbf::Table& t;
    bool keep;
    ~Unlock() {
      if (!keep) t.unlock_all();
    }
  } unlock{t, held};
  // Under the lock: another command may have undone it meanwhile.
  if (::access(path.c_str(), F_OK) != 0) return Recovery::kNone;
  std::string bytes, error, report;
  Journal j;
  if (!read_file(path, &bytes, &error)) {
    *message = error;
    return Recovery::kFailed;
  }
  if (!parse(bytes, &j) || xbase::lower(j.table) != xbase::lower(dbf::stem(t.path()))) {
    *message = path + ": the journal of an interrupted import is damaged; the import it belongs to cannot be undone";
    return Recovery::kFailed;
  }
  const int order = t.order();
  if (t.set_order(0) != dbf::Status::kOk) {
    *message = t.last_error();
    return Recovery::kFailed;
  }
  bool ok = apply_undo(t, j, &report, &error) && sync_table(t, &error) && remove_journal(path, &error);
  if (t.set_order(order) != dbf::Status::kOk && ok) {
    error = t.last_error();
    ok = false;
  }
  if (!ok) {
    *message = error;
    return Recovery::kFailed;
  }
  *message = t.path() + ": an import that was cut short has been undone (" + report + ")";
  return Recovery::kUndone;
}

}  // namespace employee
