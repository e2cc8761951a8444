// What a browse shows: an ordered set of rows with a current one, moved by
// skipping, as a table in its index order is. The table layer implements it
// for DBF work areas (filters and hidden deleted records included); tests
// and in-memory lists use VectorRowSource.
#pragma once
#include <string>
#include <vector>

#include "xbase/value.h"

namespace ui {

class RowSource {
 public:
  virtual ~RowSource() = default;

  virtual void go_top() = 0;
  virtual void go_bottom() = 0;
  // Moves up to n rows (back when negative); returns how many it moved.
  virtual long skip(long n) = 0;
  // True when there is no row at all.
  virtual bool empty() const = 0;
  // An identity of the current row that go_to() returns to (a record
  // number).
  virtual long bookmark() const = 0;
  virtual void go_to(long bookmark) = 0;
  // The number of rows, or -1 when it is not known cheaply.
  virtual long count() const { return -1; }

  // Fields of the current row.
  virtual int field_count() const = 0;
  virtual std::string field_name(int i) const = 0;
  virtual xbase::Value field(int i) const = 0;
  // Stores a field of the current row; false when it cannot be stored (the
  // record is locked by someone else), with nothing changed.
  virtual bool set_field(int i, const xbase::Value& v) = 0;
  // Appends a blank row and makes it current; false when it cannot.
  virtual bool append() = 0;
};

// Rows held in memory; bookmarks are row numbers from 1.
class VectorRowSource : public RowSource {
 public:
  VectorRowSource(std::vector<std::string> names, std::vector<std::vector<xbase::Value>> rows)
      : names_(std::move(names)), rows_(std::move(rows)) {}

  void go_top() override { pos_ = 0; }
  void go_bottom() override { pos_ = rows_.empty() ? 0 : static_cast<long>(rows_.size()) - 1; }
  long skip(long n) override;
  bool empty() const override { return rows_.empty(); }
  long bookmark() const override { return pos_ + 1; }
  void go_to(long b) override;
  long count() const override { return static_cast<long>(rows_.size()); }
  int field_count() const override { return static_cast<int>(names_.size()); }
  std::string field_name(int i) const override {
    return i >= 0 && i < field_count() ? names_[static_cast<std::size_t>(i)] : std::string();
  }
  xbase::Value field(int i) const override;
  bool set_field(int i, const xbase::Value& v) override;
  bool append() override;

  const std::vector<std::vector<xbase::Value>>& rows() const { return rows_; }
  // Rows appended start as these values (blanks of each field's width).
  void set_blank_row(std::vector<xbase::Value> blank) { blank_ = std::move(blank); }

 private:
  std::vector<std::string> names_;
  std::vector<std::vector<xbase::Value>> rows_;
  std::vector<xbase::Value> blank_;
  long pos_ = 0;
};

}  // namespace ui
