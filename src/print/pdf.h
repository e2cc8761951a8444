// The PDF of a print file: A4 pages as the print file's layout gives them
// (print/layout.h), drawn by Cairo's PDF surface in DejaVu Sans Mono, which
// is embedded so that the Hungarian letters and the box drawing of code
// page 852 print the same everywhere. The print file is never changed.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace print {

struct PdfResult {
  bool ok = false;
  std::string error;  // UTF-8, for messages, when !ok
  int pages = 0;
  std::optional<bool> duplex;  // the file's duplex command, see LayoutInfo
};

// Receives the PDF in pieces; false stops the rendering with an error.
using PdfWriter = std::function<bool(std::string_view bytes)>;

// Renders `print_bytes` (code page 852 with printer control strings).
// `title` (UTF-8) goes into the document information.
PdfResult render_pdf(std::string_view print_bytes, const PdfWriter& out, std::string_view title = {});
PdfResult render_pdf(std::string_view print_bytes, std::string* pdf, std::string_view title = {});

// Renders the print file `in` into the PDF file `out`, replacing it; the
// PDF is readable by user and group only, as it holds what the list holds.
PdfResult render_pdf_file(const std::string& in, const std::string& out);

}  // namespace print
