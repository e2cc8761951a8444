#include "tools/install/table_writer.h"

#include <cerrno>
#include <cstdlib>

#include "xbase/date.h"
#include "xbase/strings.h"

namespace install {

bool text_to_value(const dbf::Field& f, std::string_view text, xbase::Value* v, std::string* why) {
  std::string t(xbase::alltrim(text));
  switch (f.type) {
    case 'C':
      if (static_cast<int>(xbase::rtrim(text).size()) > f.len) {
        *why = "longer than the field's " + std::to_string(f.len) + " characters";
        return false;
      }
      *v = xbase::Value::text(text);
      return true;
    case 'N': {
      if (t.empty()) {
        *v = xbase::Value::number(0, f.dec);
        return true;
      }
      char* end = nullptr;
      errno = 0;
      double d = std::strtod(t.c_str(), &end);
      if (errno != 0 || end == t.c_str() || *end != '\0') {
        *why = "not a number: " + t;
        return false;
      }
      *v = xbase::Value::number(d, f.dec);
      return true;
    }
    case 'D': {
      if (t.empty()) {
        *v = xbase::Value::day(0);
        return true;
      }
      std::string digits;
      for (char c : t)
        if (c != '-' && c != '.') digits += c;
      std::int32_t d = digits.size() == 8 ? xbase::stod(digits) : 0;
      if (d == 0) {
        *why = "not a date (yyyy-mm-dd): " + t;
        return false;
      }
      *v = xbase::Value::day(d);
      return true;
    }
    case 'L': {
      std::string u = xbase::upper(t);
      if (u.empty() || u == "F" || u == "N" || u == ".F.") {
        *v = xbase::Value::logical(false);
      } else if (u == "T" || u == "I" || u == "Y" || u == ".T.") {
        *v = xbase::Value::logical(true);
      } else {
        *why = "not a logical (T/F): " + t;
        return false;
      }
      return true;
    }
    case 'M':
      *v = xbase::Value::memo(text);
      return true;
    default:
      *why = std::string("field type ") + f.type + " cannot be loaded";
      return false;
  }
}

std::unique_ptr<TableWriter> TableWriter::create(const std::string& path, std::vector<dbf::Field> fields,
                                                 std::string* error) {
  if (dbf::Table::create(path, std::move(fields), error) != dbf::Status::kOk) return nullptr;
  return open(path, error);
}

std::unique_ptr<TableWriter> TableWriter::open(const std::string& path, std::string* error) {
  dbf::Status s;
  auto t = dbf::Table::open(path, {false, false}, &s, error);
  if (!t) return nullptr;
  auto w = std::unique_ptr<TableWriter>(new TableWriter);
  w->table_ = std::move(t);
  return w;
}

bool TableWriter::append(std::string* error) {
  if (table_->append_blank() != dbf::Status::kOk) {
    *error = table_->path() + ": " + table_->last_error();
    return false;
  }
  return true;
}

bool TableWriter::set(std::string_view field, const xbase::Value& v, std::string* error) {
  int i = table_->field_index(field);
  if (i < 0) {
    *error = table_->path() + ": no field " + std::string(field);
    return false;
  }
  if (table_->put(i, v) != dbf::Status::kOk) {
    *error = table_->path() + ": field " + std::string(field) + ": " + table_->last_error();
    return false;
  }
  if (!table_->clamped().empty() && table_->clamped().back() == i) {
    *error = table_->path() + ": field " + std::string(field) + ": the value does not fit";
    return false;
  }
  return true;
}

bool TableWriter::append_row(const CsvFile& csv, const CsvRow& row, std::string* error) {
  if (!append(error)) return false;
  for (std::size_t c = 0; c < row.cells.size(); ++c) {
    const std::string& name = csv.header[c];
    int i = table_->field_index(name);
    std::string where = csv.path + ":" + std::to_string(row.line) + ": column " + name;
    if (i < 0) {
      *error = where + ": the table has no such field";
      return false;
    }
    xbase::Value v;
    std::string why;
    if (!text_to_value(table_->fields()[static_cast<std::size_t>(i)], row.cells[c], &v, &why)) {
      *error = where + ": " + why;
      return false;
    }
    std::string err;
    if (!set(name, v, &err)) {
      *error = where + ": " + err;
      return false;
    }
  }
  return true;
}

bool TableWriter::append_all(const CsvFile& csv, std::string* error) {
  for (const CsvRow& r : csv.rows)
    if (!append_row(csv, r, error)) return false;
  return true;
}

bool TableWriter::finish(std::string* error) {
  if (table_->flush() != dbf::Status::kOk) {
    *error = table_->path() + ": " + table_->last_error();
    return false;
  }
  table_.reset();
  return true;
}

}  // namespace install
