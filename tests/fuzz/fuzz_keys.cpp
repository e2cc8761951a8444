// The terminal input decoder against arbitrary bytes, fed in arbitrary
// pieces: it must never crash, never return a key outside the key space and
// never hold on to more than one unfinished sequence. The keys it decodes
// then drive a form with every kind of mask, which must end without a crash
// whatever they are.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "term/console.h"
#include "term/headless.h"
#include "term/key_decoder.h"
#include "term/keys.h"
#include "ui/form.h"

namespace {

void check(term::Key k) {
  bool ok = (k >= 1 && k <= 255) || (k >= term::K_UP && k <= term::K_UNKNOWN) || term::is_mouse(k);
  if (!ok) std::abort();
  if (term::is_mouse(k) && (term::mouse_row(k) > 255 || term::mouse_col(k) > 255)) std::abort();
}

void drive_form(const std::vector<term::Key>& keys) {
  using xbase::Value;
  term::HeadlessBackend dev(keys);
  term::Console con(dev);
  Value name = Value::text(std::string(10, ' ')), code = Value::text("      "), wage = Value::number(0, 2, 12),
        day = Value::day(0), flag = Value::logical(false), note = Value::text(std::string(20, ' ')),
        zero = Value::number(0, 0, 5), quick = Value::text("abcd");
  ui::Form form(con);
  form.set_escape(true);
  form.add(1, 1, "XNEV", name, "@!");
  form.add(2, 1, "XKOD", code, "@R 99-99-99");
  form.add(3, 1, "XBER", wage, "@E 9,999,999.99").post([](ui::Form& f) { return f.current()->var->num < 5e6; });
  form.add(4, 1, "XDAT", day);
  form.add(5, 1, "XL", flag, "Y");
  form.add(6, 1, "XMEGJ", note, "@S5");
  form.add(7, 90, "XZ", zero, "@Z 99999");
  form.add(29, 94, "XK", quick, "@K !!!!");
  try {
    form.read();
  } catch (const term::InputEnded&) {
    // A refused value and no keys left: the form waited for more.
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte chooses how the rest is cut into reads.
  std::size_t piece = 1 + data[0] % 7;
  std::string_view in(reinterpret_cast<const char*>(data + 1), size - 1);
  term::KeyDecoder d;
  std::vector<term::Key> keys;
  auto take = [&](term::Key k) {
    check(k);
    if (k != term::K_UNKNOWN) keys.push_back(k);
  };
  while (!in.empty()) {
    std::size_t n = piece < in.size() ? piece : in.size();
    d.feed(in.substr(0, n));
    in.remove_prefix(n);
    for (term::Key k = d.next(); k != term::K_NONE; k = d.next()) take(k);
  }
  for (int guard = 0; guard < 1000; ++guard) {
    term::Key k = d.flush();
    if (k == term::K_NONE) break;
    take(k);
  }
  if (d.pending()) std::abort();
  drive_form(keys);
  return 0;
}
