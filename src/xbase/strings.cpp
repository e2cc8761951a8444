#include "xbase/strings.h"

#include "xbase/codepage.h"
#include "xbase/value.h"

namespace xbase {

namespace {
std::size_t clamp_len(long n) {
  if (n <= 0) return 0;
  if (n > kMaxTextLength) throw Error(Error::kBound, "Bound error", "text too long");
  return static_cast<std::size_t>(n);
}
}  // namespace

std::string upper(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(upper852(static_cast<unsigned char>(c)));
  return r;
}

std::string lower(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(lower852(static_cast<unsigned char>(c)));
  return r;
}

std::string_view rtrim(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return s.substr(0, n);
}

std::string_view ltrim(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return s.substr(i);
}

std::string_view alltrim(std::string_view s) { return ltrim(rtrim(s)); }

std::string padr(std::string_view s, long n, char fill) {
  std::size_t len = clamp_len(n);
  std::string r(s.substr(0, len));
  r.resize(len, fill);
  return r;
}

std::string padl(std::string_view s, long n, char fill) {
  std::size_t len = clamp_len(n);
  if (s.size() >= len) return std::string(s.substr(0, len));
  return std::string(len - s.size(), fill) + std::string(s);
}

std::string padc(std::string_view s, long n, char fill) {
  std::size_t len = clamp_len(n);
  if (s.size() >= len) return std::string(s.substr(0, len));
  std::size_t before = (len - s.size()) / 2;
  std::string r(before, fill);
  r += s;
  r.resize(len, fill);
  return r;
}

std::string_view left(std::string_view s, long n) {
  if (n <= 0) return {};
  return s.substr(0, static_cast<std::size_t>(n) < s.size() ? static_cast<std::size_t>(n) : s.size());
}

std::string_view right(std::string_view s, long n) {
  if (n <= 0) return {};
  if (static_cast<std::size_t>(n) >= s.size()) return s;
  return s.substr(s.size() - static_cast<std::size_t>(n));
}

std::string_view substr(std::string_view s, long start, long count) {
  long len = static_cast<long>(s.size());
  if (start < 0) start = len + start + 1;
  if (start <= 0) start = 1;
  if (start > len) return {};
  long avail = len - start + 1;
  if (count < 0 || count > avail) count = avail;
  return s.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(count));
}

long at(std::string_view needle, std::string_view hay) {
  if (needle.empty()) return 0;
  std::size_t p = hay.find(needle);
  return p == std::string_view::npos ? 0 : static_cast<long>(p) + 1;
}

long rat(std::string_view needle, std::string_view hay) {
  if (needle.empty()) return 0;
  std::size_t p = hay.rfind(needle);
  return p == std::string_view::npos ? 0 : static_cast<long>(p) + 1;
}

std::string replicate(std::string_view s, long n) {
  if (n <= 0 || s.empty()) return {};
  clamp_len(static_cast<long>(s.size()) * (n > kMaxTextLength ? kMaxTextLength + 1 : n));
  std::string r;
  r.reserve(s.size() * static_cast<std::size_t>(n));
  for (long i = 0; i < n; ++i) r += s;
  return r;
}

std::string strtran(std::string_view s, std::string_view from, std::string_view to, long start, long count) {
  if (from.empty()) return std::string(s);
  if (start < 1) start = 1;
  std::string r;
  std::size_t pos = 0;
  long seen = 0, done = 0;
  while (true) {
    std::size_t p = s.find(from, pos);
    if (p == std::string_view::npos) break;
    ++seen;
    r.append(s.substr(pos, p - pos));
    if (seen >= start && (count < 0 || done < count)) {
      r.append(to);
      ++done;
    } else {
      r.append(from);
    }
    pos = p + from.size();
    if (r.size() > static_cast<std::size_t>(kMaxTextLength)) clamp_len(kMaxTextLength + 1);
  }
  r.append(s.substr(pos));
  return r;
}

std::string stuff(std::string_view s, long start, long del, std::string_view ins) {
  long len = static_cast<long>(s.size());
  if (start < 1) start = 1;
  if (start > len + 1) start = len + 1;
  if (del < 0) del = 0;
  if (start - 1 + del > len) del = len - start + 1;
  std::string r(s.substr(0, static_cast<std::size_t>(start - 1)));
  r += ins;
  r += s.substr(static_cast<std::size_t>(start - 1 + del));
  return r;
}

}  // namespace xbase
