/*
 * Copies a table's structure or records into a new table, appends another table's records into an
 * open one, and exports records as SDF or delimited text. The three record-moving functions first
 * turn field names into field numbers with pick_fields, then give walk a callback for each chosen
 * record. walk positions the source, tests the WHILE and FOR conditions and skips forward. The
 * table callbacks append, fill and flush one record each, with append_from matching fields by name
 * and converting values through convert. export_text reads raw field bytes into a temporary file
 * that replaces the target only when every record was written.
 */
#include "dbf/transfer.h"

#include <cstdio>

#include "dbf/names.h"
#include "xbase/date.h"
#include "xbase/number.h"
#include "xbase/strings.h"

namespace dbf {

namespace {

// seen counts every record the walk passes, including those FOR rejects, and total is reccount(),
// so seen can stop below total when a filter or a WHILE condition shortens the walk.
constexpr std::uint32_t kProgressStep = 100;

// The source fields named in `names` (all when empty); false with *error
// naming an unknown one.
bool pick_fields(Table& src, const std::vector<std::string>& names, std::vector<int>* out, std::string* error) {
  out->clear();
  if (names.empty()) {
    for (int i = 0; i < src.field_count(); ++i) out->push_back(i);
    return true;
  }
  for (const std::string& n : names) {
    // A negative index means no such field; the name is trimmed only for the message.
    int i = src.field_index(n);
    if (i < 0) {
      *error = src.path() + ": no field " + std::string(xbase::alltrim(n));
      return false;
    }
    out->push_back(i);
  }
  return true;
}

// Walks the records in scope and calls visit for those the FOR condition
// picks; visit returns a status to stop on.
template <class Visit>
Status walk(Table& src, const TransferOptions& opt, std::string* error, Visit visit) {
  std::unique_ptr<xbase::Expression> cond, whilst;
  // A FOR condition that is empty or all spaces picks every record; on a compile failure *error is
  // whatever compile left in it.
  if (!xbase::alltrim(opt.for_condition).empty() && !(cond = src.compile(opt.for_condition, error)))
    return Status::kInvalid;
  // With a WHILE condition the walk starts at the current record; only without one does it go to
  // the top first.
  if (!xbase::alltrim(opt.while_condition).empty()) {
    if (!(whilst = src.compile(opt.while_condition, error))) return Status::kInvalid;
  } else {
    Status s = src.go_top();
    if (s != Status::kOk) {
      *error = src.last_error();
      return s;
    }
  }
  std::uint32_t total = src.reccount(), seen = 0;
  // Only a logical true counts as true, so a condition that yields a number or a text picks
  // nothing. An evaluation error becomes kInvalid, with the condition's source text in *error.
  auto truth = [&](xbase::Expression& e, bool* out) {
    try {
      const xbase::Value& v = e.eval();
      *out = v.type == xbase::Type::Logical && v.log;
      return true;
    } catch (const xbase::Error& err) {
      *error = src.path() + ": '" + e.source() + "': " + err.what();
      return false;
    }
  };
  while (!src.eof()) {
    bool ok = true;
    if (whilst) {
      // WHILE is tested before FOR: its first false ends the whole walk, while a false FOR only
      // passes over that record.
      if (!truth(*whilst, &ok)) return Status::kInvalid;
      if (!ok) break;
    }
    if (cond && !truth(*cond, &ok)) return Status::kInvalid;
    if (ok) {
      Status s = visit();
      if (s != Status::kOk) return s;
    }
    if (opt.progress && ++seen % kProgressStep == 0) opt.progress(seen, total);
    Status s = src.skip(1);
    if (s != Status::kOk) {
      *error = src.last_error();
      return s;
    }
  }
  return Status::kOk;
}

// A value of one type for a field of another.
xbase::Value convert(const xbase::Value& v, const Field& to) {
  // Memo fields give and take text, so a memo value and an M field both count as C here and text
  // passes through unchanged.
  char want = to.type == 'M' ? 'C' : to.type;
  char have = v.type == xbase::Type::Memo ? 'C' : xbase::type_letter(v.type);
  if (want == have) return v;
  switch (want) {
    case 'C':
      // A number becomes its str() text without the padding spaces.
      if (v.type == xbase::Type::Num) return xbase::Value::text(xbase::alltrim(xbase::str(v)));
      if (v.type == xbase::Type::Date) return xbase::Value::text(xbase::dtos(v.date));
      if (v.type == xbase::Type::Logical) return xbase::Value::text(v.log ? "T" : "F");
      break;
    case 'N':
      if (v.is_text()) return xbase::val(v.str);
      break;
    case 'D':
      if (v.is_text()) return xbase::Value::day(xbase::stod(xbase::alltrim(v.str)));
      break;
    case 'L':
      if (v.is_text()) {
        std::string_view t = xbase::alltrim(v.str);
        // Only a trimmed text starting with T, t, Y or y is true: " yes" gives true, while "N",
        // "x" or an empty text give false.
        return xbase::Value::logical(!t.empty() && (t[0] == 'T' || t[0] == 't' || t[0] == 'Y' || t[0] == 'y'));
      }
      break;
    default: break;
  }
  // Any other pair, such as a date into an N field, gives a default Value.
  return xbase::Value{};  // blank
}

std::string_view field_bytes(const Table& t, int i) {
  const Field& f = t.fields()[static_cast<std::size_t>(i)];
  // Slices the current record's stored bytes at the field's offset and length, so the export
  // writes what is on disk without decoding it.
  return t.raw_record().substr(static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.len));
}

}  // namespace

Status copy_structure(Table& src, const std::string& dest, const std::vector<std::string>& fields,
                      std::string* error) {
  std::vector<int> pick;
  if (!pick_fields(src, fields, &pick, error)) return Status::kInvalid;
  std::vector<Field> out;
  for (int i : pick) out.push_back(src.fields()[static_cast<std::size_t>(i)]);
  return Table::create(dest, std::move(out), error);
}

Status copy_to(Table& src, const std::string& dest, const TransferOptions& opt, TransferResult* result,
               std::string* error) {
  *result = {};
  std::vector<int> pick;
  // pick lists the source fields in the order of the new table's fields, so the k-th picked field
  // is put into field k.
  if (!pick_fields(src, opt.fields, &pick, error)) return Status::kInvalid;
  Status s = copy_structure(src, dest, opt.fields, error);
  if (s != Status::kOk) return s;
  auto out = Table::open(dest, OpenOptions{false, false}, &s, error);
  if (!out) return s;
  xbase::Value v;
  return walk(src, opt, error, [&]() -> Status {
    // A failed append skips the field loop and reports the destination's error below.
    Status st = out->append_blank();
    for (std::size_t k = 0; st == Status::kOk && k < pick.size(); ++k) {
      if ((st = src.get(pick[k], v)) != Status::kOk) {
        *error = src.last_error();
        return st;
      }
      st = out->put(static_cast<int>(k), v);
    }
    // The deleted mark goes on after the fields; delete_record flushes, so the flush after it
    // finds nothing left to write.
    if (st == Status::kOk && src.deleted()) st = out->delete_record();
    if (st == Status::kOk) st = out->flush();
    if (st != Status::kOk) {
      *error = out->last_error();
      return st;
    }
    ++result->records;
    return Status::kOk;
  });
}

Status append_from(Table& dest, const std::string& source, const TransferOptions& opt, TransferResult* result,
                   std::string* error) {
  *result = {};
  Status s = Status::kOk;
  auto src = Table::open(source, OpenOptions{true, true}, &s, error);
  if (!src) return s;
  // The source hides deleted records exactly when the destination does.
  src->set_hide_deleted(dest.hide_deleted());
  // Pairs of (source field, destination field) with the same name.
  std::vector<std::pair<int, int>> pairs;
  std::vector<int> pick;
  if (!pick_fields(dest, opt.fields, &pick, error)) return Status::kInvalid;
  for (int d : pick) {
    // A destination field with no source field of the same name stays as append_blank left it.
    int i = src->field_index(dest.fields()[static_cast<std::size_t>(d)].name);
    if (i >= 0) pairs.emplace_back(i, d);
  }
  xbase::Value v;
  return walk(*src, opt, error, [&]() -> Status {
    Status st = dest.append_blank();
    for (std::size_t k = 0; st == Status::kOk && k < pairs.size(); ++k) {
      if ((st = src->get(pairs[k].first, v)) != Status::kOk) {
        *error = src->last_error();
        return st;
      }
      st = dest.put(pairs[k].second, convert(v, dest.fields()[static_cast<std::size_t>(pairs[k].second)]));
    }
    // Read before flush, which empties the clamped list; the fields put before a failed put still
    // count.
    result->clamped += static_cast<std::uint32_t>(dest.clamped().size());
    if (st == Status::kOk) st = dest.flush();
    if (st != Status::kOk) {
      *error = dest.last_error();
      return st;
    }
    ++result->records;
    return Status::kOk;
  });
}

Status export_text(Table& src, const std::string& dest, TextFormat format, const TransferOptions& opt,
                   TransferResult* result, std::string* error) {
  *result = {};
  std::vector<int> pick;
  if (!pick_fields(src, opt.fields, &pick, error)) return Status::kInvalid;
  std::vector<int> fields;
  for (int i : pick)
    if (src.fields()[static_cast<std::size_t>(i)].type != 'M') fields.push_back(i);
  std::string path = path_for_create(with_extension(dest, ".txt"));
  // Writing goes to path + ".new" and is renamed over path only on success, so an earlier export
  // at path stays whole if this one fails.
  std::string tmp = path + ".new";
  File out;
  if (!out.create(tmp, error)) return Status::kIo;
  std::string line;
  std::uint64_t pos = 0;
  Status s = walk(src, opt, error, [&]() -> Status {
    line.clear();
    for (std::size_t k = 0; k < fields.size(); ++k) {
      const Field& f = src.fields()[static_cast<std::size_t>(fields[k])];
      std::string_view b = field_bytes(src, fields[k]);
      // SDF joins the stored bytes with no separator, so every line has the same width.
      if (format == TextFormat::kSdf) {
        line.append(b);
        continue;
      }
      if (k > 0) line.push_back(',');
      switch (f.type) {
        case 'C':
          line.push_back('"');
          line.append(xbase::rtrim(b));
          line.push_back('"');
          break;
        case 'N': line.append(xbase::alltrim(b)); break;
        // Any other byte, such as '?' or a blank, gives F.
        case 'L': line.push_back(b[0] == 'T' || b[0] == 't' || b[0] == 'Y' || b[0] == 'y' ? 'T' : 'F'); break;
        // Covers D and any other type not listed.
        default: line.append(xbase::rtrim(b)); break;  // D: yyyymmdd, blank when empty
      }
    }
    line.append("\r\n");
    if (!out.write_at(pos, line.data(), line.size(), error)) return Status::kIo;
    pos += line.size();
    ++result->records;
    return Status::kOk;
  });
  const char end = 0x1A;
  // The 0x1A end mark is written only when every record was.
  if (s == Status::kOk && !out.write_at(pos, &end, 1, error)) s = Status::kIo;
  out.close();
  if (s == Status::kOk && std::rename(tmp.c_str(), path.c_str()) != 0) {
    *error = path + ": cannot write the export";
    s = Status::kIo;
  }
  // On any failure the temporary file is removed and the file at path is left as it was.
  if (s != Status::kOk) std::remove(tmp.c_str());
  return s;
}

}  // namespace dbf
