#include "ui/row_source.h"

#include <algorithm>

namespace ui {

long VectorRowSource::skip(long n) {
  if (rows_.empty()) return 0;
  long target = std::clamp(pos_ + n, 0L, static_cast<long>(rows_.size()) - 1);
  long moved = target - pos_;
  pos_ = target;
  return moved;
}

void VectorRowSource::go_to(long b) {
  if (rows_.empty()) return;
  pos_ = std::clamp(b - 1, 0L, static_cast<long>(rows_.size()) - 1);
}

xbase::Value VectorRowSource::field(int i) const {
  if (rows_.empty() || i < 0 || i >= field_count()) return {};
  const auto& row = rows_[static_cast<std::size_t>(pos_)];
  return i < static_cast<int>(row.size()) ? row[static_cast<std::size_t>(i)] : xbase::Value{};
}

bool VectorRowSource::set_field(int i, const xbase::Value& v) {
  if (rows_.empty() || i < 0 || i >= field_count()) return false;
  auto& row = rows_[static_cast<std::size_t>(pos_)];
  if (static_cast<int>(row.size()) <= i) row.resize(static_cast<std::size_t>(i) + 1);
  row[static_cast<std::size_t>(i)] = v;
  return true;
}

bool VectorRowSource::append() {
  std::vector<xbase::Value> row = blank_;
  row.resize(names_.size());
  rows_.push_back(std::move(row));
  pos_ = static_cast<long>(rows_.size()) - 1;
  return true;
}

}  // namespace ui
