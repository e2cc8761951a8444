// The runtime's own functions.
#include <climits>
#include <cmath>

#include "xbase/codepage.h"
#include "xbase/date.h"
#include "xbase/functions.h"
#include "xbase/number.h"
#include "xbase/picture.h"
#include "xbase/strings.h"

namespace xbase {

// ---- Args -------------------------------------------------------------------

void Args::fail() const { throw Error(Error::kArgument, "Argument error", fn_); }

// Throws through fail() when the index is past the supplied arguments or the value is not a
// number. An omitted argument is NIL, so it fails here too.
double Args::num(int i) const {
  if (i >= n_ || v_[i]->type != Type::Num) fail();
  return v_[i]->num;
}

long Args::integer(int i) const {
  double d = num(i);
  if (!(d > -1e15)) return -1000000000000000L;
  if (!(d < 1e15)) return 1000000000000000L;
  return static_cast<long>(d);
}

// The view points into the argument's own string, so it is valid only while that Value is left
// unchanged.
std::string_view Args::text(int i) const {
  if (i >= n_ || !v_[i]->is_text()) fail();
  return v_[i]->str;
}

std::int32_t Args::date(int i) const {
  if (i >= n_ || v_[i]->type != Type::Date) fail();
  return v_[i]->date;
}

bool Args::logical(int i) const {
  if (i >= n_ || v_[i]->type != Type::Logical) fail();
  return v_[i]->log;
}

// ---- Registry ---------------------------------------------------------------

Functions& Functions::global() {
  // The registry is heap-allocated and filled with the builtins on first call; the static pointer
  // is never deleted. The initialisation of a function-local static happens only once, even with
  // threads.
  static Functions* f = [] {
    auto* r = new Functions;
    register_builtins(*r);
    return r;
  }();
  return *f;
}

// Storing the name upper-cased pairs with the upper-cased lookup in find, so function names are
// case-insensitive. Adding a name twice replaces the first definition.
void Functions::add(FunctionDef def) {
  def.name = upper(def.name);
  // The key is copied before the move, so the map key does not depend on def.name once def has
  // been moved from.
  std::string key = def.name;
  defs_[key] = std::move(def);
}

// Returns a pointer into the map, or nullptr for an unknown name; the parser keeps this pointer in
// CallNode.
const FunctionDef* Functions::find(std::string_view name) const {
  auto it = defs_.find(upper(name));
  return it == defs_.end() ? nullptr : &it->second;
}

namespace {

void text_out(Value& out, std::string_view s) { out.set_text(s); }

int decimals_of(const Value& v) { return v.dec; }

// ---- Numbers ----------------------------------------------------------------

void f_round(const Args& a, Value& out) {
  // The decimals argument is clamped to -15 to 15. A negative n rounds to the left of the point,
  // and the result then shows 0 decimals.
  long n = a.integer(1);
  if (n > 15) n = 15;
  if (n < -15) n = -15;
  out.set_number(round_half_away(a.num(0), static_cast<int>(n)), n > 0 ? static_cast<int>(n) : 0);
}

void f_int(const Args& a, Value& out) {
  // trunc(-0.4) is -0.0; the comparison below turns it into plain 0.
  double x = std::trunc(a.num(0));
  out.set_number(x == 0 ? 0 : x, 0);
}

void f_abs(const Args& a, Value& out) { out.set_number(std::fabs(a.num(0)), decimals_of(a[0])); }

void f_min(const Args& a, Value& out) {
  // On a tie MIN keeps the first argument, and so does MAX below. The copied result also carries
  // over its text, date or number type.
  int c = compare(a[0], a[1], true, "MIN");
  out = c <= 0 ? a[0] : a[1];
  // The width copied in from the chosen argument is reset to 0.
  out.width = 0;
}

void f_max(const Args& a, Value& out) {
  int c = compare(a[0], a[1], true, "MAX");
  out = c >= 0 ? a[0] : a[1];
  out.width = 0;
}

void f_mod(const Args& a, Value& out) {
  // The dBASE MOD: the result takes the sign of the divisor.
  double x = a.num(0), y = a.num(1);
  // A zero divisor gives 0 with no decimals instead of an error.
  if (y == 0) {
    out.set_number(0, 0);
    return;
  }
  double r = std::fmod(x, y);
  // Example: MOD(-7,3): fmod gives -1, whose sign differs from 3, so the result is 2. MOD(7,-3):
  // fmod gives 1, which becomes 1 + (-3) = -2.
  if (r != 0 && ((r < 0) != (y < 0))) r += y;
  int d = decimals_of(a[0]) > decimals_of(a[1]) ? decimals_of(a[0]) : decimals_of(a[1]);
  out.set_number(r, d);
}

void f_str(const Args& a, Value& out) {
  double x = a.num(0);
  // With a single argument the number is formatted by str(Value), which uses the value's own
  // layout.
  if (!a.has(1)) {
    out.set_text(str(a[0]));
    return;
  }
  long w = a.integer(1);
  long d = a.has(2) ? a.integer(2) : 0;
  // A width below 1 falls back to 10 and is capped at 255; decimals are kept between 0 and 15.
  if (w < 1) w = 10;
  if (w > 255) w = 255;
  if (d < 0) d = 0;
  if (d > 15) d = 15;
  out.set_text(str(x, static_cast<int>(w), static_cast<int>(d)));
}

void f_strzero(const Args& a, Value& out) {
  // Builds on STR, so the width and decimal rules are the same.
  f_str(a, out);
  for (char& c : out.str) {
    if (c == ' ') c = '0';
  }
  // A minus sign moves to the front, as "-0012" rather than "00-12".
  std::size_t m = out.str.find('-');
  // Example: STRZERO(-12,5): STR gives "  -12", the blanks turn into "00-12", and since '-' sits
  // at index 2 the result becomes "-0012". A sign already at index 0 stays where it is.
  if (m != std::string::npos && m > 0) {
    out.str[m] = '0';
    out.str[0] = '-';
  }
}

void f_val(const Args& a, Value& out) { out = val(a.text(0)); }

void f_jarsz(const Args& a, Value& out) { out.set_number(jarsz(a.num(0), a.num(1)), 0); }

// ---- Texts ------------------------------------------------------------------

void f_left(const Args& a, Value& out) { text_out(out, left(a.text(0), a.integer(1))); }
// Like f_left, this passes the text and the clamped integer count straight to the strings helper.
void f_right(const Args& a, Value& out) { text_out(out, right(a.text(0), a.integer(1))); }

void f_substr(const Args& a, Value& out) {
  std::string_view s = a.text(0);
  long start = a.integer(1);
  // An omitted count is passed as -1, while a negative count that was supplied becomes 0. This
  // keeps "to the end" apart from "nothing".
  long count = a.has(2) ? a.integer(2) : -1;
  if (a.has(2) && count < 0) count = 0;
  text_out(out, substr(s, start, count));
}

void f_at(const Args& a, Value& out) { out.set_number(static_cast<double>(at(a.text(0), a.text(1))), 0); }
void f_rat(const Args& a, Value& out) { out.set_number(static_cast<double>(rat(a.text(0), a.text(1))), 0); }
void f_rtrim(const Args& a, Value& out) { text_out(out, rtrim(a.text(0))); }
void f_ltrim(const Args& a, Value& out) { text_out(out, ltrim(a.text(0))); }
void f_alltrim(const Args& a, Value& out) { text_out(out, alltrim(a.text(0))); }

// PADR/PADL/PADC pad any value shown as text (a number as STR, a date as DTOC).
std::string pad_source(const Args& a) {
  // Numbers are formatted by STR and then left-trimmed, dates by DTOC, and logicals become "T" or
  // "F". Any other type reaches a.fail(), which throws.
  const Value& v = a[0];
  if (v.is_text()) return v.str;
  if (v.type == Type::Num) return std::string(ltrim(str(v)));
  if (v.type == Type::Date) return dtoc(v.date);
  if (v.type == Type::Logical) return v.log ? "T" : "F";
  a.fail();
}

// The fill character is the first byte of the third argument; it is a blank when that argument is
// missing or empty.
char pad_fill(const Args& a) {
  if (!a.has(2)) return ' ';
  std::string_view f = a.text(2);
  return f.empty() ? ' ' : f[0];
}

void f_padr(const Args& a, Value& out) { out.set_text(padr(pad_source(a), a.integer(1), pad_fill(a))); }
void f_padl(const Args& a, Value& out) { out.set_text(padl(pad_source(a), a.integer(1), pad_fill(a))); }
void f_padc(const Args& a, Value& out) { out.set_text(padc(pad_source(a), a.integer(1), pad_fill(a))); }

// Padding an empty string to the requested length yields that many blanks.
void f_space(const Args& a, Value& out) { out.set_text(padr("", a.integer(0))); }
void f_replicate(const Args& a, Value& out) { out.set_text(replicate(a.text(0), a.integer(1))); }

void f_strtran(const Args& a, Value& out) {
  // A missing replacement argument is an empty view, so the searched text is removed.
  std::string_view to = a.has(2) ? a.text(2) : std::string_view();
  long start = a.has(3) ? a.integer(3) : 1;
  long count = a.has(4) ? a.integer(4) : -1;
  out.set_text(strtran(a.text(0), a.text(1), to, start, count));
}

void f_stuff(const Args& a, Value& out) {
  out.set_text(stuff(a.text(0), a.integer(1), a.integer(2), a.text(3)));
}

void f_len(const Args& a, Value& out) {
  // Accepts text only. In code page 852 each character is one byte, so the byte count is the
  // length.
  if (!a[0].is_text()) a.fail();
  out.set_number(static_cast<double>(a[0].str.size()), 0);
}

void f_empty(const Args& a, Value& out) { out.set_logical(is_empty(a[0])); }
void f_upper(const Args& a, Value& out) { out.set_text(upper(a.text(0))); }
void f_lower(const Args& a, Value& out) { out.set_text(lower(a.text(0))); }

void f_chr(const Args& a, Value& out) {
  long n = a.integer(0);
  // Wraps into 0 to 255 even for negative numbers: CHR(-1) gives byte 255 and CHR(256) gives byte
  // 0.
  out.set_text(std::string(1, static_cast<char>(static_cast<unsigned char>(((n % 256) + 256) % 256))));
}

void f_asc(const Args& a, Value& out) {
  std::string_view s = a.text(0);
  // An empty string gives 0. The cast to unsigned char keeps bytes of 128 and above positive.
  out.set_number(s.empty() ? 0 : static_cast<unsigned char>(s[0]), 0);
}

void f_isdigit(const Args& a, Value& out) {
  std::string_view s = a.text(0);
  out.set_logical(!s.empty() && is_digit(static_cast<unsigned char>(s[0])));
}

void f_isalpha(const Args& a, Value& out) {
  std::string_view s = a.text(0);
  // Uses the code page 852 case tables, so accented letters count as letters, not only ASCII.
  out.set_logical(!s.empty() && is_alpha852(static_cast<unsigned char>(s[0])));
}

// Returns one letter for the argument's type, whatever that type is; this function never fails on
// its argument.
void f_valtype(const Args& a, Value& out) { out.set_text(std::string(1, type_letter(a[0].type))); }

// ---- Dates ------------------------------------------------------------------

void f_date(const Args&, Value& out) { out.set_date(today()); }
void f_ctod(const Args& a, Value& out) { out.set_date(ctod(a.text(0))); }
void f_dtoc(const Args& a, Value& out) { out.set_text(dtoc(a.date(0))); }
void f_dtos(const Args& a, Value& out) { out.set_text(dtos(a.date(0))); }
void f_stod(const Args& a, Value& out) { out.set_date(stod(a.text(0))); }
void f_year(const Args& a, Value& out) { out.set_number(split_date(a.date(0)).y, 0); }
void f_month(const Args& a, Value& out) { out.set_number(split_date(a.date(0)).m, 0); }
void f_day(const Args& a, Value& out) { out.set_number(split_date(a.date(0)).d, 0); }
void f_dow(const Args& a, Value& out) { out.set_number(dow(a.date(0)), 0); }

void f_transform(const Args& a, Value& out) { out.set_text(transform(a[0], a.text(1))); }

}  // namespace

// Each row gives the name, the smallest and largest argument count, and a purity flag. The parser
// checks the count at compile time, and it folds calls to pure functions whose arguments are all
// constants. DATE is the only impure entry, so DATE() is evaluated at run time rather than frozen
// at compile time.
void register_builtins(Functions& f) {
  struct Row {
    const char* name;
    int min, max;
    Function fn;
    bool pure;
  };
  static const Row kRows[] = {
      {"ROUND", 2, 2, f_round, true},       {"INT", 1, 1, f_int, true},
      {"ABS", 1, 1, f_abs, true},           {"MIN", 2, 2, f_min, true},
      {"MAX", 2, 2, f_max, true},           {"MOD", 2, 2, f_mod, true},
      {"STR", 1, 3, f_str, true},           {"STRZERO", 1, 3, f_strzero, true},
      {"VAL", 1, 1, f_val, true},           {"JARSZ", 2, 2, f_jarsz, true},
      {"LEFT", 2, 2, f_left, true},         {"RIGHT", 2, 2, f_right, true},
      {"SUBSTR", 2, 3, f_substr, true},     {"AT", 2, 2, f_at, true},
      {"RAT", 2, 2, f_rat, true},           {"TRIM", 1, 1, f_rtrim, true},
      {"RTRIM", 1, 1, f_rtrim, true},       {"LTRIM", 1, 1, f_ltrim, true},
      {"ALLTRIM", 1, 1, f_alltrim, true},   {"PADR", 2, 3, f_padr, true},
      {"PAD", 2, 3, f_padr, true},          {"PADL", 2, 3, f_padl, true},
      {"PADC", 2, 3, f_padc, true},         {"SPACE", 1, 1, f_space, true},
      {"REPLICATE", 2, 2, f_replicate, true}, {"STRTRAN", 2, 5, f_strtran, true},
      {"STUFF", 4, 4, f_stuff, true},       {"LEN", 1, 1, f_len, true},
      {"EMPTY", 1, 1, f_empty, true},       {"UPPER", 1, 1, f_upper, true},
      {"LOWER", 1, 1, f_lower, true},       {"CHR", 1, 1, f_chr, true},
      {"ASC", 1, 1, f_asc, true},           {"ISDIGIT", 1, 1, f_isdigit, true},
      {"ISALPHA", 1, 1, f_isalpha, true},   {"VALTYPE", 1, 1, f_valtype, true},
      {"DATE", 0, 0, f_date, false},        {"CTOD", 1, 1, f_ctod, true},
      {"DTOC", 1, 1, f_dtoc, true},         {"DTOS", 1, 1, f_dtos, true},
      {"STOD", 1, 1, f_stod, true},         {"YEAR", 1, 1, f_year, true},
      {"MONTH", 1, 1, f_month, true},       {"DAY", 1, 1, f_day, true},
      {"DOW", 1, 1, f_dow, true},           {"TRANSFORM", 2, 2, f_transform, true},
  };
  // TRIM and RTRIM share f_rtrim, and PAD is another name for PADR. The last row added under a
  // name wins.
  for (const Row& r : kRows) f.add(FunctionDef{r.name, r.min, r.max, r.fn, r.pure});
}

}  // namespace xbase
