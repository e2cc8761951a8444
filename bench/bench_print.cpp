// Rendering print files into one PDF: payslip-like pages (a framed header,
// two columns of pay items, condensed and pica text, box drawing and
// Hungarian letters), up to 10,000 pages as for a large company's payslips.
// The counters give pages per second and the PDF's size per page.
#include <benchmark/benchmark.h>

#include <string>

#include "print/pdf.h"
#include "xbase/codepage.h"

namespace {

std::string payslip_pages(int pages) {
  const std::string esc = "\x1b";
  std::string page;
  page += esc + "oS" + esc + "P\x0f";
  page += xbase::utf8_to_cp852("┌──────────────────────────────────────────────────────────────────────────────┐\r\n");
  page += xbase::utf8_to_cp852("│ Minta Kft.                        BÉRLAP 2025.03.            Lapszám   1     │\r\n");
  page += xbase::utf8_to_cp852("└──────────────────────────────────────────────────────────────────────────────┘\r\n");
  for (int r = 0; r < 40; ++r)
    page += xbase::utf8_to_cp852("Alapbér őrzött            " + std::to_string(500000 + r * 1234) +
                                 "   Szja-előleg űrlap      " + std::to_string(75000 + r * 17) +
                                 "   Egészségbiztosítási járulék " + std::to_string(35000 + r) + "\r\n");
  page += "\x12" + xbase::utf8_to_cp852("Nettó kifizetés:  412 345 Ft       Átutalás: 11773016-12345678-00000000\r\n");
  page += "\x0c\r";
  std::string all;
  all.reserve(page.size() * static_cast<std::size_t>(pages));
  for (int i = 0; i < pages; ++i) all += page;
  return all;
}

void BM_RenderPayslips(benchmark::State& state) {
  const int pages = static_cast<int>(state.range(0));
  const std::string prn = payslip_pages(pages);
  std::size_t pdf_bytes = 0;
  for (auto _ : state) {
    pdf_bytes = 0;
    const print::PdfResult r = print::render_pdf(prn, [&](std::string_view b) {
      pdf_bytes += b.size();
      return true;
    });
    if (!r.ok || r.pages != pages) state.SkipWithError("rendering failed");
  }
  state.counters["pages_per_s"] =
      benchmark::Counter(static_cast<double>(pages) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["pdf_bytes_per_page"] = static_cast<double>(pdf_bytes) / pages;
  state.counters["prn_bytes_per_page"] = static_cast<double>(prn.size()) / pages;
}
BENCHMARK(BM_RenderPayslips)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
