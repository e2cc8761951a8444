// The terminal input decoder against arbitrary bytes, fed in arbitrary
// pieces: it must never crash, never return a key outside the key space and
// never hold on to more than one unfinished sequence.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "term/key_decoder.h"
#include "term/keys.h"

namespace {

void check(term::Key k) {
  bool ok = (k >= 1 && k <= 255) || (k >= term::K_UP && k <= term::K_UNKNOWN) || term::is_mouse(k);
  if (!ok) std::abort();
  if (term::is_mouse(k) && (term::mouse_row(k) > 255 || term::mouse_col(k) > 255)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte chooses how the rest is cut into reads.
  std::size_t piece = 1 + data[0] % 7;
  std::string_view in(reinterpret_cast<const char*>(data + 1), size - 1);
  term::KeyDecoder d;
  while (!in.empty()) {
    std::size_t n = piece < in.size() ? piece : in.size();
    d.feed(in.substr(0, n));
    in.remove_prefix(n);
    for (term::Key k = d.next(); k != term::K_NONE; k = d.next()) check(k);
  }
  for (int guard = 0; guard < 1000; ++guard) {
    term::Key k = d.flush();
    if (k == term::K_NONE) break;
    check(k);
  }
  if (d.pending()) std::abort();
  return 0;
}
