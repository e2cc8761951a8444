#include "ui/field_editor.h"

#include <algorithm>

#include "xbase/codepage.h"
#include "xbase/date.h"
#include "xbase/number.h"
#include "xbase/strings.h"

namespace ui {

using xbase::Type;

FieldEditor::FieldEditor(const xbase::Value& v, std::string_view picture)
    : type_(v.type == Type::Nil ? Type::Char : v.type), pic_(xbase::parse_picture(picture)) {
  switch (type_) {
    case Type::Num: {
      if (pic_.has_template()) {
        tmpl_ = pic_.tmpl;
      } else {
        int w = v.width > 0 ? v.width : xbase::default_width(v);
        int d = v.dec;
        if (d > 0 && w > d + 1)
          tmpl_ = std::string(static_cast<std::size_t>(w - d - 1), '9') + "." + std::string(static_cast<std::size_t>(d), '9');
        else
          tmpl_ = std::string(static_cast<std::size_t>(std::max(w, 1)), '9');
      }
      std::size_t p = tmpl_.find('.');
      point_ = p == std::string::npos ? -1 : static_cast<int>(p);
      decimals_ = 0;
      if (point_ >= 0)
        for (std::size_t i = p + 1; i < tmpl_.size(); ++i)
          if (xbase::is_template_char(tmpl_[i], Type::Num)) ++decimals_;
      number_width_ = v.width;
      break;
    }
    case Type::Date: tmpl_ = "9999.99.99"; break;
    case Type::Logical: tmpl_ = pic_.has_template() && (pic_.tmpl[0] == 'Y' || pic_.tmpl[0] == 'y') ? "Y" : "L"; break;
    default: {
      value_len_ = static_cast<int>(v.str.size());
      if (pic_.has_template()) {
        tmpl_ = pic_.tmpl;
        // Without @R the template covers the value; a longer value keeps
        // its tail editable.
        if (!pic_.insert_literals && static_cast<int>(tmpl_.size()) < value_len_)
          tmpl_.append(static_cast<std::size_t>(value_len_) - tmpl_.size(), 'X');
      } else {
        tmpl_.assign(static_cast<std::size_t>(std::max(value_len_, 1)), 'X');
      }
      break;
    }
  }
  buffer_ = initial_buffer(v);
  original_ = buffer_;
  cursor_ = first_editable();
  clear_pending_ = pic_.clear_on_type || type_ == Type::Num;
}

std::string FieldEditor::initial_buffer(const xbase::Value& v) const {
  std::string b;
  switch (type_) {
    case Type::Num: {
      if (pic_.zero_blank && v.num == 0) {
        for (char c : tmpl_) b.push_back(xbase::is_template_char(c, Type::Num) ? ' ' : c == '.' ? '.' : ' ');
        return b;
      }
      xbase::Picture plain;
      plain.tmpl = tmpl_;
      b = xbase::transform(v, plain);
      b.resize(tmpl_.size(), ' ');
      return b;
    }
    case Type::Date: return xbase::dtoc(v.type == Type::Date ? v.date : 0);
    case Type::Logical: return tmpl_ == "Y" ? (v.log ? "Y" : "N") : (v.log ? "T" : "F");
    default: {
      if (!pic_.has_template()) {
        b = v.str;
        if (b.empty()) b = " ";
        if (pic_.upper) b = xbase::upper(b);
        return b;
      }
      std::size_t k = 0;
      for (char t : tmpl_) {
        if (xbase::is_template_char(t, Type::Char)) {
          char ch = k < v.str.size() ? v.str[k] : ' ';
          ++k;
          b.push_back(static_cast<char>(shape(static_cast<int>(b.size()), static_cast<unsigned char>(ch))));
        } else {
          b.push_back(t);
          if (!pic_.insert_literals) ++k;
        }
      }
      return b;
    }
  }
}

bool FieldEditor::editable(int pos) const {
  if (pos < 0 || pos >= static_cast<int>(tmpl_.size())) return false;
  char t = tmpl_[static_cast<std::size_t>(pos)];
  if (type_ == Type::Char || type_ == Type::Memo) return !pic_.has_template() || xbase::is_template_char(t, Type::Char);
  if (type_ == Type::Logical) return true;
  return xbase::is_template_char(t, type_ == Type::Num ? Type::Num : Type::Char);
}

unsigned char FieldEditor::shape(int pos, unsigned char c) const {
  char t = pos >= 0 && pos < static_cast<int>(tmpl_.size()) ? tmpl_[static_cast<std::size_t>(pos)] : 'X';
  if (pic_.upper || t == '!' || type_ == Type::Logical) return xbase::upper852(c);
  return c;
}

bool FieldEditor::accepts(int pos, unsigned char c) const {
  if (!editable(pos)) return false;
  char t = tmpl_[static_cast<std::size_t>(pos)];
  bool digit = c >= '0' && c <= '9';
  switch (type_) {
    case Type::Num: return digit || c == '-' || c == '+' || c == ' ';
    case Type::Date: return digit || c == ' ';
    case Type::Logical: {
      unsigned char u = xbase::upper852(c);
      return t == 'Y' ? (u == 'Y' || u == 'N' || u == 'I') : (u == 'T' || u == 'F' || u == 'Y' || u == 'N' || u == 'I');
    }
    default: break;
  }
  if (!pic_.has_template()) return true;
  switch (t) {
    case '9': return digit;
    case '#': return digit || c == ' ' || c == '-' || c == '+';
    case 'A': return xbase::is_alpha852(c) || c == ' ';
    case 'N': return xbase::is_alpha852(c) || digit || c == ' ';
    case 'L': {
      unsigned char u = xbase::upper852(c);
      return u == 'T' || u == 'F' || u == 'Y' || u == 'N';
    }
    case 'Y': {
      unsigned char u = xbase::upper852(c);
      return u == 'Y' || u == 'N';
    }
    default: return true;  // X and !
  }
}

int FieldEditor::first_editable() const { return next_editable(-1) < 0 ? 0 : next_editable(-1); }
int FieldEditor::last_editable() const {
  int p = prev_editable(static_cast<int>(tmpl_.size()));
  return p < 0 ? 0 : p;
}
int FieldEditor::next_editable(int pos) const {
  for (int p = pos + 1; p < static_cast<int>(tmpl_.size()); ++p)
    if (editable(p)) return p;
  return -1;
}
int FieldEditor::prev_editable(int pos) const {
  for (int p = pos - 1; p >= 0; --p)
    if (editable(p)) return p;
  return -1;
}

void FieldEditor::clear_all() {
  for (int p = 0; p < width(); ++p)
    if (editable(p)) buffer_[static_cast<std::size_t>(p)] = ' ';
  if (type_ == Type::Num && point_ >= 0)
    for (int p = point_ + 1; p < width(); ++p)
      if (editable(p)) buffer_[static_cast<std::size_t>(p)] = ' ';
  cursor_ = first_editable();
}

void FieldEditor::to_decimals() {
  // Right-align what was typed before the point, then go to the decimals.
  std::string digits;
  for (int p = 0; p < point_; ++p)
    if (editable(p) && buffer_[static_cast<std::size_t>(p)] != ' ') digits.push_back(buffer_[static_cast<std::size_t>(p)]);
  int k = static_cast<int>(digits.size()) - 1;
  for (int p = point_ - 1; p >= 0; --p) {
    if (!editable(p)) continue;
    buffer_[static_cast<std::size_t>(p)] = k >= 0 ? digits[static_cast<std::size_t>(k--)] : ' ';
  }
  int n = next_editable(point_);
  cursor_ = n < 0 ? point_ : n;
}

FieldEditor::Typed FieldEditor::type_char(unsigned char c, bool insert) {
  if (type_ == Type::Num && (c == '.' || c == ',')) {
    if (point_ < 0) return Typed::Refused;
    if (clear_pending_) clear_all();
    clear_pending_ = false;
    to_decimals();
    return Typed::Ok;
  }
  if (clear_pending_) {
    clear_pending_ = false;
    if (!accepts(cursor_, c)) return Typed::Refused;
    clear_all();
  }
  if (!editable(cursor_)) {
    int n = next_editable(cursor_);
    if (n < 0) return Typed::Refused;
    cursor_ = n;
  }
  if (!accepts(cursor_, c)) return Typed::Refused;
  if (insert) {
    // Shift the run of editable positions right of the cursor by one.
    int last = cursor_;
    while (next_editable(last) == last + 1) ++last;
    for (int p = last; p > cursor_; --p) buffer_[static_cast<std::size_t>(p)] = buffer_[static_cast<std::size_t>(p - 1)];
  }
  buffer_[static_cast<std::size_t>(cursor_)] = static_cast<char>(shape(cursor_, c));
  int n = next_editable(cursor_);
  if (n < 0) {
    return Typed::Filled;
  }
  cursor_ = n;
  return Typed::Ok;
}

void FieldEditor::left() {
  clear_pending_ = false;
  int p = prev_editable(cursor_);
  if (p >= 0) cursor_ = p;
}
void FieldEditor::right() {
  clear_pending_ = false;
  int p = next_editable(cursor_);
  if (p >= 0) cursor_ = p;
}
void FieldEditor::home() {
  clear_pending_ = false;
  cursor_ = first_editable();
}
void FieldEditor::end() {
  clear_pending_ = false;
  // After the last character that is not blank (on it when the field is full).
  int last_filled = -1;
  for (int p = 0; p < width(); ++p)
    if (editable(p) && buffer_[static_cast<std::size_t>(p)] != ' ') last_filled = p;
  if (last_filled < 0) {
    cursor_ = first_editable();
    return;
  }
  int n = next_editable(last_filled);
  cursor_ = n < 0 ? last_filled : n;
}

void FieldEditor::del() {
  clear_pending_ = false;
  if (!editable(cursor_)) return;
  int last = cursor_;
  while (next_editable(last) == last + 1) ++last;
  for (int p = cursor_; p < last; ++p) buffer_[static_cast<std::size_t>(p)] = buffer_[static_cast<std::size_t>(p + 1)];
  buffer_[static_cast<std::size_t>(last)] = ' ';
}

void FieldEditor::backspace() {
  clear_pending_ = false;
  int p = prev_editable(cursor_);
  if (p < 0) return;
  cursor_ = p;
  del();
}

void FieldEditor::clear_to_end() {
  clear_pending_ = false;
  for (int p = cursor_; p < width(); ++p)
    if (editable(p)) buffer_[static_cast<std::size_t>(p)] = ' ';
}

void FieldEditor::undo() {
  buffer_ = original_;
  cursor_ = first_editable();
  clear_pending_ = pic_.clear_on_type || type_ == Type::Num;
}

void FieldEditor::reset(const xbase::Value& v) {
  buffer_ = initial_buffer(v);
  cursor_ = first_editable();
  clear_pending_ = false;
}

bool FieldEditor::value(xbase::Value* out) const {
  switch (type_) {
    case Type::Num: {
      std::string s;
      for (int p = 0; p < width(); ++p) {
        char c = buffer_[static_cast<std::size_t>(p)];
        if (p == point_)
          s.push_back('.');
        else if ((c >= '0' && c <= '9'))
          s.push_back(c);
        else if (c == '-')
          s.insert(s.begin(), '-');
      }
      double n = xbase::val(s).num;
      *out = xbase::Value::number(n, decimals_, number_width_);
      return true;
    }
    case Type::Date: {
      if (xbase::alltrim(std::string_view(buffer_)).find_first_not_of(". ") == std::string_view::npos) {
        *out = xbase::Value::day(0);
        return true;
      }
      std::int32_t d = xbase::ctod(buffer_);
      if (d == 0) return false;
      *out = xbase::Value::day(d);
      return true;
    }
    case Type::Logical: {
      unsigned char u = xbase::upper852(static_cast<unsigned char>(buffer_[0]));
      *out = xbase::Value::logical(u == 'T' || u == 'Y' || u == 'I');
      return true;
    }
    default: {
      std::string s;
      if (pic_.has_template() && pic_.insert_literals) {
        for (int p = 0; p < width(); ++p)
          if (editable(p)) s.push_back(buffer_[static_cast<std::size_t>(p)]);
      } else {
        s = buffer_;
      }
      if (value_len_ > 0) s.resize(static_cast<std::size_t>(value_len_), ' ');
      xbase::Value v = xbase::Value::text(s);
      if (type_ == Type::Memo) v.type = Type::Memo;
      *out = std::move(v);
      return true;
    }
  }
}

int FieldEditor::display_width() const {
  if (pic_.scroll_width > 0 && pic_.scroll_width < width()) return pic_.scroll_width;
  return width();
}

int FieldEditor::display_offset() const {
  int w = display_width();
  if (w >= width()) return 0;
  int off = cursor_ - w + 1;
  return std::clamp(off, 0, width() - w);
}

std::string FieldEditor::display_text() const {
  std::string s = buffer_.substr(static_cast<std::size_t>(display_offset()), static_cast<std::size_t>(display_width()));
  if (type_ == Type::Num && pic_.european)
    for (char& c : s) c = c == '.' ? ',' : c == ',' ? '.' : c;
  return s;
}

}  // namespace ui
