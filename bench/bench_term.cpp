// The console's output cost: a full screen drawn from nothing, and the
// refresh after one input field changed. The counters show what reaches the
// terminal: the refresh sends only the changed cells.
#include <benchmark/benchmark.h>

#include <string>

#include "term/renderer.h"
#include "term/screen.h"
#include "xbase/codepage.h"

namespace {

using namespace term;
using namespace xbase::literals;

// A typical entry screen: the dotted background, a frame, a form box with
// labels and fields.
Screen entry_screen() {
  Screen s;
  const Attr back = make_attr(7, 8);
  for (int r = 0; r <= 28; ++r)
    for (int c = 0; c < Screen::kCols; c += 2) s.put(r, c, "˙ "_852, back);
  s.box(0, 0, 28, 95, frame_double(), back);
  s.box(3, 4, 26, 90, std::string(frame_single()) + " ", make_attr(0, 3));
  for (int r = 5; r < 25; ++r) {
    s.put(r, 6, "Munkaviszony kezdete, vége:"_852, make_attr(0, 3));
    s.put(r, 40, "Árvíztűrő tükörfúrógép"_852, make_attr(14, 0));
  }
  return s;
}

void BM_FullScreenDraw(benchmark::State& state) {
  Screen s = entry_screen();
  Renderer r;
  std::size_t bytes = 0, cells = 0;
  for (auto _ : state) {
    r.invalidate();
    std::string out = r.frame(s);
    benchmark::DoNotOptimize(out.data());
    bytes = r.last().bytes;
    cells = r.last().cells;
  }
  state.counters["bytes_sent"] = static_cast<double>(bytes);
  state.counters["cells_sent"] = static_cast<double>(cells);
}
BENCHMARK(BM_FullScreenDraw);

void BM_RefreshAfterOneFieldChange(benchmark::State& state) {
  Screen s = entry_screen();
  Renderer r;
  r.frame(s);
  std::size_t bytes = 0, cells = 0;
  bool flip = false;
  for (auto _ : state) {
    // One 10-character field gets a new value, as after a keystroke in it.
    s.put(12, 40, flip ? "  350.000 "_852 : "  461.111 "_852, make_attr(0, 2));
    flip = !flip;
    std::string out = r.frame(s);
    benchmark::DoNotOptimize(out.data());
    bytes = r.last().bytes;
    cells = r.last().cells;
  }
  state.counters["bytes_sent"] = static_cast<double>(bytes);
  state.counters["cells_sent"] = static_cast<double>(cells);
}
BENCHMARK(BM_RefreshAfterOneFieldChange);

void BM_RefreshWithNothingChanged(benchmark::State& state) {
  Screen s = entry_screen();
  Renderer r;
  r.frame(s);
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string out = r.frame(s);
    benchmark::DoNotOptimize(out.data());
    bytes = r.last().bytes;
  }
  state.counters["bytes_sent"] = static_cast<double>(bytes);
}
BENCHMARK(BM_RefreshWithNothingChanged);

}  // namespace
