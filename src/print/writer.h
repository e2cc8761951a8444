// The print file a report writes: code page 852 text positioned by row and
// column the way the reports have always positioned it, with the printer's
// control strings (CONDENSBE, ELITKI, DUPLEXBE ... set at start-up for the
// workstation's printer language) written in between.
//
// Moving down writes CR LF per row; moving left on a row writes CR and
// blanks from column 0; a row above the current one starts a new page
// (FF CR) and counts from row 0 again. Control strings do not move the
// column the report counts in.
#pragma once

#include <string>
#include <string_view>

namespace print {

class PrintFile {
 public:
  PrintFile() = default;
  PrintFile(const PrintFile&) = delete;
  PrintFile& operator=(const PrintFile&) = delete;
  ~PrintFile();

  // Opens `path`, replacing an earlier file of that name, readable by user
  // and group only. False with a message (UTF-8) in *error.
  bool open(const std::string& path, std::string* error);
  bool is_open() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }

  // @ row, col SAY text.
  void at(int row, int col, std::string_view text);
  // Text at the current position that the column count does not see.
  void control(std::string_view sequence);
  // Ejects the page: FF CR, and row and column start from 0.
  void eject();
  int row() const { return row_; }
  int col() const { return col_; }

  // Writes what is buffered and closes; false (message in *error) when
  // anything could not be written.
  bool close(std::string* error);

 private:
  void put(std::string_view bytes);
  void flush();

  int fd_ = -1;
  std::string path_;
  std::string buffer_;
  std::string error_;
  int row_ = 0;
  int col_ = 0;
};

// The name of the firm preparing the payroll, printed in the page header:
// the named value KESZITO when set, else the environment's BER_OPERATOR
// (UTF-8); empty when neither is set.
std::string operator_name();

// The page header: increments LAP; row 1 the company name CN and
// "Lapszám " + LAP at SH - 12; row 2 "Készítette: " + the operator name
// (when there is one) and KDATE at SH - 11; row 3 the title centred in SH.
void FEJ0(PrintFile& f, std::string_view title);
// SH copies of the rule character "─".
std::string VONAL();
// The last step of a report: a blank at the current position and the eject.
bool LAPVEG(PrintFile& f);

// The printer control strings of the workstation (empty when the start-up
// has not set them).
std::string control_string(std::string_view name);

}  // namespace print
