#include "store/buffer.h"

#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "store/session.h"
#include "xbase/codepage.h"
#include "xbase/memvar.h"
#include "xbase/number.h"
#include "xbase/strings.h"

namespace store {
namespace {

using namespace xbase::literals;

xbase::Value empty_value(const dbf::Field& f) {
  switch (f.type) {
    case 'N':
      return xbase::Value::number(0, f.dec, f.len);
    case 'D':
      return xbase::Value::day(0);
    case 'L':
      return xbase::Value::logical(false);
    default:
      return xbase::Value::text(std::string(static_cast<std::size_t>(f.len), ' '));
  }
}

std::string buffer_name(std::string_view prefix, const dbf::Field& f) { return std::string(prefix) + f.name; }

// The digits a numeric field has before its decimal point.
int integer_width(int len, int dec) { return dec > 0 ? len - dec - 1 : len; }

void add_to_mupd(int area) {
  if (area < 1 || area > 9) return;
  xbase::Value& mupd = xbase::Memvars::global().slot("MUPD").value;
  if (mupd.type != xbase::Type::Char) mupd = xbase::Value::text("");
  const char digit = static_cast<char>('0' + area);
  if (mupd.str.find(digit) == std::string::npos) mupd.str.push_back(digit);
  xbase::Memvars::global().slot("MUPD").defined = true;
}

// The record as BEOLV read it into the buffer, per table: CSERE writes
// only the fields whose buffer value differs from it, so that what another
// workstation changed in the other fields meanwhile is kept.
struct Snapshot {
  std::string path;
  std::uint32_t recno = 0;
  std::string bytes;
};

std::map<const dbf::Table*, Snapshot>& snapshots() {
  static std::map<const dbf::Table*, Snapshot> s;
  return s;
}

const Snapshot* snapshot_of(const dbf::Table& t) {
  auto it = snapshots().find(&t);
  if (it == snapshots().end() || it->second.path != t.path() || t.eof() || it->second.recno != t.recno()) return nullptr;
  return &it->second;
}

// Whether a field holds the same value in two records (a blank number and
// a zero are the same value).
bool same_value(const dbf::Field& f, const char* a, const char* b) {
  if (std::memcmp(a + f.offset, b + f.offset, static_cast<std::size_t>(f.len)) == 0) return true;
  xbase::Value va, vb;
  dbf::decode_field(f, a, va);
  dbf::decode_field(f, b, vb);
  switch (f.type) {
    case 'N': return va.num == vb.num;
    case 'D': return va.date == vb.date;
    case 'L': return va.log == vb.log;
    default: return va.str == vb.str;
  }
}

// Puts back the fields before `upto` of the current record as `was` held
// them. A record one of whose fields refused its value is not left half
// changed for the commit of the caller's write pattern.
void put_back(dbf::Table& t, const std::string& was, std::size_t upto) {
  const auto& fields = t.fields();
  for (std::size_t k = 0; k < upto; ++k) {
    if (fields[k].type == 'M') continue;  // not written by CSERE
    xbase::Value old;
    dbf::decode_field(fields[k], was.data(), old);
    // Taken from this record, the value fits its field; a failure here
    // follows the one already being returned.
    (void)t.put(static_cast<int>(k), old);
  }
}

}  // namespace

double field_max(int len, int dec) {
  const int w = integer_width(len, dec);
  return std::pow(10.0, w) - 1 + (dec > 0 ? 0.9 : 0.0);
}
double field_min(int len, int dec) {
  const int w = integer_width(len, dec);
  return -(std::pow(10.0, w - 1) - 1);
}

void PUBI(dbf::Table& t) {
  xbase::Memvars& m = xbase::Memvars::global();
  for (const dbf::Field& f : t.fields()) {
    if (f.type == 'M') continue;
    const std::string name = buffer_name("X", f);
    if (!m.defined(name)) m.set(name, empty_value(f));
  }
}

void INI(dbf::Table& t) {
  snapshots().erase(&t);
  xbase::Memvars& m = xbase::Memvars::global();
  for (const dbf::Field& f : t.fields())
    if (f.type != 'M') m.set(buffer_name("X", f), empty_value(f));
  if (const xbase::Value* ho = m.find("HO")) m.set("XHONAP", *ho);
}

void BEOLV(dbf::Table& t, std::string_view prefix) {
  xbase::Memvars& m = xbase::Memvars::global();
  const auto& fields = t.fields();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].type == 'M') continue;
    xbase::Value v;
    // Memo fields are left out above, and every other field is decoded
    // from the record already read: this read cannot fail.
    (void)t.get(static_cast<int>(i), v);
    m.set(buffer_name(prefix, fields[i]), std::move(v));
  }
  if (prefix == "X") {
    if (t.eof())
      snapshots().erase(&t);
    else
      snapshots()[&t] = Snapshot{t.path(), t.recno(), std::string(t.raw_record())};
  }
}

dbf::Status CSERE(dbf::Table& t, int area) {
  xbase::Memvars& m = xbase::Memvars::global();
  const auto& fields = t.fields();
  // The record as it was read, when the buffer holds this very record: a
  // field whose value the buffer left as read is not written.
  const Snapshot* read = snapshot_of(t);
  std::string scratch;
  const std::string was(t.raw_record());
  if (read) {
    // Even when nothing changed, a store without the lock is refused.
    if (!t.record_locked(t.recno())) return dbf::Status::kNotLocked;
    scratch = read->bytes;
  }
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const dbf::Field& f = fields[i];
    if (f.type == 'M') continue;
    xbase::Value v = m.get(buffer_name("X", f));
    if (f.type == 'N' && v.type == xbase::Type::Num) {
      const double hi = field_max(f.len, f.dec), lo = field_min(f.len, f.dec);
      const std::string shown(xbase::alltrim(xbase::str(v)));
      if (v.num > hi) {
        message(f.name + " " + shown + std::string(" már túl nagy !"_852), 40);
        v.num = std::floor(hi);  // the nines, without the tolerated fraction
      } else if (v.num < lo) {
        message(f.name + " " + shown + std::string(" már túl kicsi !"_852), 40);
        v.num = lo;
      }
    }
    if (read && dbf::encode_field(f, v, scratch.data()) != dbf::PutResult::kTypeMismatch &&
        same_value(f, scratch.data(), read->bytes.data()))
      continue;
    if (dbf::Status s = t.put(static_cast<int>(i), v); s != dbf::Status::kOk) {
      put_back(t, was, i);
      return s;
    }
  }
  dbf::Status s = t.commit();
  if (s == dbf::Status::kOk) {
    add_to_mupd(area);
    // What is on disk now is what the buffer holds.
    if (!t.eof()) snapshots()[&t] = Snapshot{t.path(), t.recno(), std::string(t.raw_record())};
  }
  return s;
}

dbf::Status CSERE() {
  dbf::Table* t = areas().table();
  if (!t) return dbf::Status::kInvalid;
  return CSERE(*t, areas().current());
}

}  // namespace store
