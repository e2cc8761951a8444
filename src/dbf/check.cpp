/*
 * Checks tables and their indexes without changing them and turns what it finds into a list of
 * findings per file. check_directory lists a directory, splits the names into tables, indexes and
 * leftovers, assigns each index to a table, then calls check_table once per table. check_table
 * opens the table with deleted records visible, passes every record through check_fields, and then
 * runs check_index for each of its indexes. check_index builds the entries the table should give
 * with expected_entries, scans the index and merges the two sorted lists. Findings holds one
 * file's problems, and nothing of that file reaches the report until its finish runs.
 */
#include "dbf/check.h"

#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <map>

#include "dbf/names.h"
#include "dbf/table.h"
#include "xbase/date.h"
#include "xbase/strings.h"

namespace dbf {

namespace {

using Level = CheckFinding::Level;

// Problems reported of one file before the rest are only counted.
constexpr int kMaxProblemsPerFile = 20;

// Collects the findings of one file. Every path through a check ends with finish, because items_
// is copied into the report only there.
class Findings {
 public:
  explicit Findings(std::string file) : file_(std::move(file)) {}
  void error(const std::string& detail) { add(Level::kError, detail); }
  void warning(const std::string& detail) { add(Level::kWarning, detail); }
  // Closes the file's report: "ok" with what was checked when nothing was
  // found, a count of the problems left out otherwise.
  void finish(const std::string& checked, std::vector<CheckFinding>* out) {
    if (skipped_ > 0)
      items_.push_back({file_, Level::kError, "and " + std::to_string(skipped_) + " more problems of the same file"});
    if (items_.empty()) items_.push_back({file_, Level::kOk, checked});
    out->insert(out->end(), items_.begin(), items_.end());
  }

 private:
  void add(Level level, const std::string& detail) {
    // Warnings count toward the cap as well. With 25 problems, 20 are kept and finish adds "and 5
    // more problems of the same file".
    if (static_cast<int>(items_.size()) >= kMaxProblemsPerFile) {
      ++skipped_;
      return;
    }
    items_.push_back({file_, level, detail});
  }
  std::string file_;
  std::vector<CheckFinding> items_;
  long skipped_ = 0;
};

// Quotes raw field bytes inside a message: control bytes and DEL become \xHH, so byte 0x0A shows
// as "\x0A". Bytes from 0x80 up pass through unchanged.
std::string printable(std::string_view raw) {
  std::string s;
  for (unsigned char c : raw) {
    if (c < 0x20 || c == 0x7F) {
      s += "\\x";
      s += "0123456789ABCDEF"[c >> 4];
      s += "0123456789ABCDEF"[c & 15];
    } else {
      s.push_back(static_cast<char>(c));
    }
  }
  return s;
}

// Accepts a blank field, or an optional leading minus followed by digits with at most one point;
// at least one digit is needed. " -12.5 " passes, while "-", ".", "+3" and "1.2.3" fail.
bool valid_number(std::string_view raw) {
  std::string_view t = xbase::alltrim(raw);
  if (t.empty()) return true;
  std::size_t i = 0;
  if (t[0] == '-') ++i;
  bool digits = false, point = false;
  for (; i < t.size(); ++i) {
    if (std::isdigit(static_cast<unsigned char>(t[i]))) {
      digits = true;
    } else if (t[i] == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digits;
}

// A blank field passes. Anything else must be exactly eight digits with no trimming, so " 2024010"
// fails. The digits split as YYYYMMDD, for example "20240229" into 2024, 2 and 29, and valid_ymd
// decides.
bool valid_date(std::string_view raw) {
  if (xbase::alltrim(raw).empty()) return true;
  if (raw.size() != 8) return false;
  for (char c : raw)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  // stoi cannot throw here, since the loop above let only digits through.
  int y = std::stoi(std::string(raw.substr(0, 4))), m = std::stoi(std::string(raw.substr(4, 2))),
      d = std::stoi(std::string(raw.substr(6, 2)));
  return xbase::valid_ymd(y, m, d);
}

std::string record_of(std::uint32_t n) { return "record " + std::to_string(n); }

// Precondition: the table is positioned on record n. Fields of type 'C', and any type not listed,
// are not examined.
void check_fields(Table& t, std::uint32_t n, Findings& out) {
  std::string_view rec = t.raw_record();
  for (int i = 0; i < t.field_count(); ++i) {
    const Field& f = t.fields()[static_cast<std::size_t>(i)];
    std::string_view raw = rec.substr(static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.len));
    bool ok = true;
    switch (f.type) {
      case 'N': ok = valid_number(raw); break;
      case 'D': ok = valid_date(raw); break;
      // Only the first byte is tested. It may be T, F, Y or N in either case, a space, or '?'.
      case 'L': ok = std::string_view("TtFfYyNn ?").find(raw[0]) != std::string_view::npos; break;
      // A memo field must be blank or all digits. When it is, reading the value through t.get also
      // reads the memo, so a bad block is reported with the table's own error. continue keeps that
      // record from getting the generic message too.
      case 'M': {
        std::string_view b = xbase::alltrim(raw);
        ok = std::all_of(b.begin(), b.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
        if (ok) {
          xbase::Value v;
          if (t.get(i, v) != Status::kOk) {
            out.error(record_of(n) + ", field " + f.name + ": " + t.last_error());
            continue;
          }
        }
        break;
      }
      default: break;
    }
    if (!ok) out.error(record_of(n) + ", field " + f.name + ": '" + printable(raw) + "' is not a valid value");
  }
}

// The entries the index must hold for the table as it is: every record's
// key (deleted ones too, as they stay until a pack), those meeting the FOR
// condition, only the first record of a key when the index is unique.
bool expected_entries(Table& t, const NtxMeta& m, std::vector<NtxEntry>* out, std::string* error) {
  // Both expressions are compiled against t, so eval reads whichever record go_to made current.
  // cond stays null when there is no FOR expression.
  auto key = t.compile(m.key_expr, error);
  if (!key) return false;
  std::unique_ptr<xbase::Expression> cond;
  if (!m.for_expr.empty() && !(cond = t.compile(m.for_expr, error))) return false;
  const std::uint32_t count = t.reccount();
  for (std::uint32_t n = 1; n <= count; ++n) {
    if (t.go_to(n) != Status::kOk) {
      *error = t.last_error();
      return false;
    }
    try {
      if (cond) {
        const xbase::Value& c = cond->eval();
        // Any FOR result other than logical true leaves the record out, including a result that is
        // not logical at all.
        if (c.type != xbase::Type::Logical || !c.log) continue;
      }
      // ntx_key shapes the value with the index's key size and decimals, so it compares byte for
      // byte with the keys scan returns.
      out->push_back({ntx_key(key->eval(), m.key_size, m.key_dec), n});
    } catch (const xbase::Error& e) {
      *error = record_of(n) + ": the key '" + m.key_expr + "' cannot be evaluated: " + e.what();
      return false;
    }
  }
  // Sorted by key and then by record number, the order that the merge in check_index needs for
  // both lists.
  std::sort(out->begin(), out->end(), [](const NtxEntry& a, const NtxEntry& b) {
    return a.key != b.key ? a.key < b.key : a.recno < b.recno;
  });
  // std::unique keeps the first entry of each run of equal keys, which after the sort is the
  // lowest record number. Keys "A"@3 and "A"@7 keep only record 3.
  if (m.unique)
    out->erase(std::unique(out->begin(), out->end(), [](const NtxEntry& a, const NtxEntry& b) { return a.key == b.key; }),
               out->end());
  return true;
}

// Stops at the first step that fails: opening the index, checking its binding, finding that it
// belongs to another state of the table, verifying its structure, building the expected entries,
// or scanning it. Each stop calls finish with no ok text.
void check_index(Table& t, const std::string& ntx, std::vector<CheckFinding>* report) {
  Findings out(ntx);
  NtxStatus st = NtxStatus::kOk;
  std::string err;
  auto f = NtxFile::open(ntx, true, &st, &err);
  if (!f) {
    // A stale index is not damage of the data: the next program that opens
    // it rebuilds it.
    if (st == NtxStatus::kStale)
      out.warning(err + " (the program rebuilds it when it next opens it)");
    else
      out.error(err);
    out.finish({}, report);
    return;
  }
  std::string why;
  bool foreign = false;
  // check_binding leaves why empty when the index matches the table. A foreign index is only
  // warned about and still has its entries compared; any other mismatch ends this index's check
  // with a warning.
  if (t.check_binding(*f, &why, &foreign) != Status::kOk) {
    out.error(t.last_error());
    out.finish({}, report);
    return;
  }
  if (!why.empty()) {
    if (foreign) {
      out.warning(why + "; the program rebuilds it when it opens it for writing");
    } else {
      out.warning("does not belong to " + t.path() + " as it is now: " + why +
                  "; the program rebuilds it when it next opens it");
      out.finish({}, report);
      return;
    }
  }
  if (!f->verify(&err)) {
    out.error(err);
    out.finish({}, report);
    return;
  }
  std::vector<NtxEntry> want;
  if (!expected_entries(t, f->meta(), &want, &err)) {
    out.error(err);
    out.finish({}, report);
    return;
  }
  std::vector<NtxEntry> have;
  if (!f->scan([&](std::string_view k, std::uint32_t r) { have.push_back({std::string(k), r}); }, &err)) {
    out.error(err);
    out.finish({}, report);
    return;
  }
  // Merges the two sorted lists. The smaller current entry is the odd one out: a wanted entry
  // below the index's entry is missing, and an index entry below or unequal to the wanted one is
  // extra. With want (A,1),(B,2) and have (A,1),(C,5): A,1 matches, record 2 is missing because B
  // < C, and then C,5 is extra.
  std::size_t i = 0, j = 0;
  while (i < want.size() || j < have.size()) {
    if (j == have.size() || (i < want.size() && (want[i].key < have[j].key ||
                                                (want[i].key == have[j].key && want[i].recno < have[j].recno)))) {
      out.error(record_of(want[i].recno) + " is missing (key '" + printable(want[i].key) + "')");
      ++i;
    } else if (i == want.size() || want[i].key != have[j].key || want[i].recno != have[j].recno) {
      out.error("an entry for " + record_of(have[j].recno) + " with key '" + printable(have[j].key) +
                "' that the table does not give");
      ++j;
    } else {
      ++i, ++j;
    }
  }
  // Reached with this text only when the merge found nothing. The count is the number of entries
  // the index holds.
  out.finish(std::to_string(have.size()) + " entries agree with " + t.path() + " (key " + f->meta().key_expr + ")",
             report);
}

// Deleted records are made visible so the checks visit and count them as well.
std::unique_ptr<Table> open_for_check(const std::string& path, std::string* error) {
  Status s = Status::kOk;
  auto t = Table::open(path, OpenOptions{true, true}, &s, error);
  if (t) t->set_hide_deleted(false);
  return t;
}

}  // namespace

const char* check_level_name(CheckFinding::Level level) {
  switch (level) {
    case Level::kOk: return "ok";
    case Level::kWarning: return "warning";
    case Level::kError: return "error";
  }
  // Reached only for a value outside the three named levels.
  return "?";
}

// When the table cannot be opened, it gets one error and each of its indexes gets a "not checked"
// error.
std::vector<CheckFinding> check_table(const std::string& path, const std::vector<std::string>& indexes) {
  std::vector<CheckFinding> report;
  Findings out(path);
  std::string err;
  auto t = open_for_check(path, &err);
  if (!t) {
    out.error(err);
    out.finish({}, &report);
    for (const std::string& n : indexes)
      report.push_back({n, Level::kError, "not checked: its table " + path + " cannot be read"});
    return report;
  }
  const std::uint32_t count = t->reccount();
  std::uint32_t deleted = 0;
  for (std::uint32_t n = 1; n <= count; ++n) {
    // A record that cannot be positioned is reported and skipped, and the walk goes on with the
    // next one.
    if (t->go_to(n) != Status::kOk) {
      out.error(t->last_error());
      continue;
    }
    if (t->deleted()) ++deleted;
    check_fields(*t, n, out);
  }
  // Appears only when the table had no problem, for example "120 records (3 deleted), 8 fields".
  // The index findings follow it.
  out.finish(std::to_string(count) + " records (" + std::to_string(deleted) + " deleted), " +
                 std::to_string(t->field_count()) + " fields",
             &report);
  for (const std::string& n : indexes) check_index(*t, n, &report);
  return report;
}

std::vector<CheckFinding> check_directory(const std::string& dir) {
  std::vector<std::string> tables, indexes, leftovers;
  // An empty dir means the current directory, and the paths built from it then carry no "./"
  // prefix.
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return {{dir, Level::kError, "cannot read the directory"}};
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    const std::string low = xbase::lower(name);
    const std::string full = dir.empty() || dir == "." ? name : dir + "/" + name;
    // The name must be longer than the extension, so a file named just ".dbf" is not taken as a
    // table.
    auto ends = [&](std::string_view ext) { return low.size() > ext.size() && low.ends_with(ext); };
    // 8 is the length of ".ntx.tmp". "cust.ntx.tmp123" counts as a leftover, but "cust.ntx.tmp"
    // with no digits after it does not.
    const std::size_t tmp = low.rfind(".ntx.tmp");
    if (ends(".dbf")) {
      tables.push_back(full);
    } else if (ends(".ntx")) {
      indexes.push_back(full);
    } else if (ends(".pk$") || ends(".dbf.new") ||
               (tmp != std::string::npos && tmp + 8 < low.size() &&
                std::all_of(low.begin() + static_cast<long>(tmp + 8), low.end(),
                            [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))) {
      leftovers.push_back(full);
    }
  }
  closedir(d);
  std::sort(tables.begin(), tables.end());
  std::sort(indexes.begin(), indexes.end());
  std::sort(leftovers.begin(), leftovers.end());

  // Each index to its table: by the identity it records, else the first
  // table whose fields its key reads.
  std::map<std::string, std::vector<std::string>> of_table;
  std::vector<CheckFinding> report;
  std::map<std::string, std::uint64_t> ids;
  // A table that cannot be opened gets no id here and can own no index; check_table reports its
  // failure later.
  for (const std::string& p : tables) {
    std::string err;
    if (auto t = open_for_check(p, &err)) ids[p] = t->header().table_id;
  }
  for (const std::string& n : indexes) {
    NtxStatus st = NtxStatus::kOk;
    std::string err;
    NtxMeta meta;
    auto f = NtxFile::open(n, true, &st, &err);
    // An id of 0 means no known binding, or an index that could not be opened. The id != 0 test
    // below keeps such an index from matching a table whose id is also 0.
    std::uint64_t id = f && f->binding().known ? f->binding().table_id : 0;
    // When open fails, read_meta may still supply the key expression for matching. Only when that
    // fails as well is the index reported, with open's error, and left unchecked.
    if (f) meta = f->meta();
    else if (!NtxFile::read_meta(n, &meta, nullptr)) {
      report.push_back({n, Level::kError, err});
      continue;
    }
    std::string owner;
    for (const auto& [p, tid] : ids)
      if (id != 0 && tid == id) {
        owner = p;
        break;
      }
    // The key fallback runs only for an index that records no identity. An index whose id matches
    // no table here is not matched by key. Each table is reopened, and since ids is a std::map,
    // the first match by path order wins.
    if (owner.empty() && id == 0) {
      for (const auto& [p, tid] : ids) {
        std::string e2;
        auto t = open_for_check(p, &e2);
        if (t && t->compile(meta.key_expr, &e2)) {
          owner = p;
          break;
        }
      }
    }
    if (owner.empty())
      report.push_back({n, Level::kWarning, "belongs to no table of this directory (key " + meta.key_expr + ")"});
    else
      of_table[owner].push_back(n);
  }
  for (const std::string& p : tables) {
    // operator[] gives an empty list to a table without indexes, so every table is still checked.
    auto part = check_table(p, of_table[p]);
    report.insert(report.end(), part.begin(), part.end());
  }
  for (const std::string& l : leftovers)
    report.push_back({l, Level::kWarning, "left by an interrupted pack or rebuild; it may be deleted"});
  return report;
}

}  // namespace dbf
