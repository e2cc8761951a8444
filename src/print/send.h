// Sending a finished print file where the clerk asked: the printer, the
// screen pager, or a PDF. The file stays on disk and can be sent again.
//
// Printers: each port (lpt1..lpt3, W, D, L) is a command from the
// environment, BER_PRINT_<PORT> (BER_PRINT_LPT1, BER_PRINT_W ...), split at
// blanks into its words and started without a shell; the file's path is
// its last argument. lpt1..lpt3 receive the print file itself (default
// command "lp -o raw"); W, D and L receive the rendered PDF (default "lp")
// with "-o sides=two-sided-long-edge" or "-o sides=one-sided" when the list
// or the port says which (D prints two-sided unless the list says otherwise,
// L one-sided). A PDF opens with BER_PDF_VIEWER (default xdg-open) when
// that program is there. Every failure is shown to the clerk.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace print {

// The destination question on row 29: `question`, then "Nyomtatóra",
// "Képernyőre", "PDF-be" with "Képernyőre" first. Sets ANYOM, KEPRE and
// PDFBE (all false on Esc) and returns ANYOM.
bool ANYOMKER(std::string_view question = {});

// Sends `file` (relative to the working directory or absolute) to the
// destination of ANYOM, KEPRE, PDFBE; nothing when all are false. False
// when sending failed (the clerk has been told why).
bool KINYOM(const std::string& file);

// Shows a print file in the pager; a missing file is reported.
bool OLVAS(const std::string& file);

// What a started program did.
struct ProgramRun {
  bool started = false;
  int exit_status = -1;  // -1 when killed by a signal or not started
  std::string output;    // its standard output and error, at most 4 KiB
};
// Starts `argv` (argv[0] searched on PATH) without a shell, with standard
// input from /dev/null, and waits for it.
ProgramRun run_program(const std::vector<std::string>& argv);

// The words of the command for printer port `port` ("lpt1", "W" ...).
std::vector<std::string> printer_command(std::string_view port);

// Prints `file` on `port` as described above; false with a message (UTF-8)
// in *error.
bool print_file(const std::string& file, std::string_view port, std::string* error);

// Renders `file` into the PDF beside it (extension ".pdf" instead of the
// last one) and returns its path; empty with a message in *error.
std::string make_pdf(const std::string& file, std::string* error);

}  // namespace print
