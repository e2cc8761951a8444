#include "print/writer.h"

#include <cstdlib>

#include "print/files.h"
#include "ui/named_values.h"
#include "xbase/codepage.h"
#include "xbase/date.h"
#include "xbase/memvar.h"
#include "xbase/strings.h"

namespace print {

using namespace xbase::literals;

PrintFile::~PrintFile() {
  if (fd_ >= 0) close(nullptr);
}

bool PrintFile::open(const std::string& path, std::string* error) {
  if (fd_ >= 0) close(nullptr);
  path_ = path;
  error_.clear();
  buffer_.clear();
  row_ = col_ = 0;
  fd_ = open_private(path, error);
  return fd_ >= 0;
}

void PrintFile::put(std::string_view bytes) {
  buffer_.append(bytes);
  if (buffer_.size() >= 65536) flush();
}

void PrintFile::flush() {
  if (fd_ < 0 || buffer_.empty()) return;
  if (error_.empty()) write_all(fd_, buffer_, path_, &error_);
  buffer_.clear();
}

void PrintFile::at(int row, int col, std::string_view text) {
  if (row < row_) eject();
  for (; row_ < row; ++row_) {
    put("\r\n");
    col_ = 0;
  }
  if (col < col_) {
    put("\r");
    col_ = 0;
  }
  if (col > col_) {
    put(std::string(static_cast<std::size_t>(col - col_), ' '));
    col_ = col;
  }
  put(text);
  col_ += static_cast<int>(text.size());
}

void PrintFile::control(std::string_view sequence) { put(sequence); }

void PrintFile::eject() {
  put("\x0c\r");
  row_ = col_ = 0;
}

bool PrintFile::close(std::string* error) {
  if (fd_ < 0) return true;
  flush();
  std::string close_error;
  const bool closed = close_file(fd_, path_, &close_error);
  fd_ = -1;
  if (error_.empty() && !closed) error_ = close_error;
  if (error) *error = error_;
  return error_.empty();
}

std::string operator_name() {
  std::string name(xbase::alltrim(ui::named_text("KESZITO")));
  if (name.empty())
    if (const char* env = std::getenv("BER_OPERATOR")) {
      const std::string cp = xbase::utf8_to_cp852(env);
      name = xbase::alltrim(cp);
    }
  return name;
}

void FEJ0(PrintFile& f, std::string_view title) {
  const int sh = ui::named_int("SH", 76);
  const int lap = ui::named_int("LAP", 0) + 1;
  ui::set_named_int("LAP", lap);
  f.at(1, 0, ui::named_text("CN"));
  f.at(1, sh - 12, std::string("Lapszám "_852) + xbase::padl(std::to_string(lap), 3));
  const std::string op = operator_name();
  f.at(2, 0, op.empty() ? std::string() : std::string("Készítette: "_852) + op);
  const xbase::Value* kdate = xbase::Memvars::global().find("KDATE");
  f.at(2, sh - 11, xbase::dtoc(kdate && kdate->type == xbase::Type::Date ? kdate->date : 0));
  f.at(3, std::max(0, (sh - static_cast<int>(title.size())) / 2), title);
}

std::string VONAL() { return std::string(static_cast<std::size_t>(std::max(0, ui::named_int("SH", 76))), '\xc4'); }

bool LAPVEG(PrintFile& f) {
  f.at(f.row(), f.col(), " ");
  f.eject();
  return true;
}

std::string control_string(std::string_view name) { return ui::named_text(name); }

}  // namespace print
