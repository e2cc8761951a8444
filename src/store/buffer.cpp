#include "store/buffer.h"

#include <cmath>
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
    t.get(static_cast<int>(i), v);
    m.set(buffer_name(prefix, fields[i]), std::move(v));
  }
}

dbf::Status CSERE(dbf::Table& t, int area) {
  xbase::Memvars& m = xbase::Memvars::global();
  const auto& fields = t.fields();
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
    if (dbf::Status s = t.put(static_cast<int>(i), v); s != dbf::Status::kOk) return s;
  }
  dbf::Status s = t.commit();
  if (s == dbf::Status::kOk) add_to_mupd(area);
  return s;
}

dbf::Status CSERE() {
  dbf::Table* t = areas().table();
  if (!t) return dbf::Status::kInvalid;
  return CSERE(*t, areas().current());
}

}  // namespace store
