// berctl print file FILE --pdf OUT: renders a print file (code page 852
// with printer control strings) into a PDF, as the program does for "PDF-be".
#include <iostream>

#include "print/pdf.h"
#include "tools/command.h"

namespace {

int run_print_file(const std::string& in, const std::string& out) {
  const print::PdfResult r = print::render_pdf_file(in, out);
  if (!r.ok) {
    std::cerr << "berctl print file: " << r.error << "\n";
    return 1;
  }
  std::cout << out << ": " << r.pages << (r.pages == 1 ? " page" : " pages") << "\n";
  return 0;
}

tools::Registrar reg([](CLI::App& app) {
  auto* print = app.add_subcommand("print", "Printed outputs");
  print->require_subcommand(1);
  auto* file = print->add_subcommand("file", "Render a print file into a PDF");
  static std::string in, out;
  file->add_option("file", in, "the print file (.prn)")->required();
  file->add_option("--pdf", out, "the PDF to write")->required();
  file->callback([] { tools::exit_status = run_print_file(in, out); });
});

}  // namespace
