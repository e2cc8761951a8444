// The payslip: one page per monthly record, the statement every employee
// reads. It is written from the current record of the monthly table (alias
// rendsz) and the current employee (alias dolgozo) with the run's code
// tables, into a print file the caller has opened.
//
// The two amount columns may need more rows than the customary 30 (eight
// supplements and six deductions beside a full set of contributions): the
// columns then simply continue on further rows, and a right-column item that
// finds no free pair of rows goes below the last one, so nothing that was
// paid or withheld is ever left off the slip. A pay title or deduction code
// missing from its code table prints with an empty name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace print {

class PrintFile;

// The wage base of the current monthly record: BREND + HALLGJOV - BSZABSAG
// - TAPPENZ - TGYS - GYED + SZDIJ + EKHOALAP. With a prefix, the named
// values prefix + field instead (the entry screen's buffer, "X").
double BERALAP();
double BERALAP(std::string_view prefix);

// The amount block of the current intra-month payment (alias eseti): its
// header line and the rows of the two columns, each row without line end.
std::vector<std::string> IGAZOLNYOM();

// Writes the payslip of the current monthly record and employee, ending
// with a page eject. False (with a message) when the monthly table is not
// open or has no current record. False also when a table could not be
// read, which leaves the slip incomplete: the table's error goes to
// *read_error when given, else it is shown.
bool BERLAP(PrintFile& f, std::string* read_error = nullptr);

// The payslip of the monthly record on which rendsz stands (its employee
// put current in dolgozo) into this workstation's berlap print file, sent
// where ANYOM / KEPRE / PDFBE say. The entry screen's payslip choices call
// this after the record is written.
bool print_payslip_of_current_record();

// Every monthly record of the current employee in the payroll month HO,
// each into its own print file sent as above ("Egynek").
bool BERLAP1();

// The payslips of month HO of every employee (or of `only_szemszam` when
// it is not empty) into one print file at `path`, one page each, in the
// order of the employee table; the number written in *count.
// False with a message (UTF-8) in *error when the file cannot be written.
bool write_payslips(const std::string& path, const std::string& only_szemszam, int* count, std::string* error);

// Makes current in dolgozo (within its filter) the employee whose name
// begins with the named value KERESNEV, the first of them in Hungarian
// collation; false when there is none.
bool NEVKERES();

// Registers BERLAP1, NEVKERES (unless another part has) and BERLAPOK
// (every payslip of the month into one print file, after the destination
// question).
void register_payslip_operations();

}  // namespace print
