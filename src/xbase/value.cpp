#include "xbase/value.h"

#include <cstring>

#include "xbase/date.h"
#include "xbase/number.h"

namespace xbase {

char type_letter(Type t) {
  switch (t) {
    case Type::Char: return 'C';
    case Type::Num: return 'N';
    case Type::Date: return 'D';
    case Type::Logical: return 'L';
    case Type::Memo: return 'M';
    case Type::Nil: break;
  }
  return 'U';
}

bool equal_prefix(std::string_view a, std::string_view b) {
  return b.size() <= a.size() && std::memcmp(a.data(), b.data(), b.size()) == 0;
}

namespace {
int compare_text(std::string_view a, std::string_view b, bool exact) {
  std::size_t n = a.size() < b.size() ? a.size() : b.size();
  int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
  if (c != 0) return c < 0 ? -1 : 1;
  if (a.size() == b.size()) return 0;
  if (!exact) {
    // Exact comparison off: the left text equals the right one when it
    // begins with it; a longer right-hand text is greater.
    return a.size() > b.size() ? 0 : -1;
  }
  return a.size() < b.size() ? -1 : 1;
}
}  // namespace

int compare(const Value& a, const Value& b, bool exact, const char* op) {
  if (a.is_text() && b.is_text()) return compare_text(a.str, b.str, exact);
  if (a.type != b.type) throw Error(Error::kArgument, "Argument error", op);
  switch (a.type) {
    case Type::Num: return a.num < b.num ? -1 : a.num > b.num ? 1 : 0;
    case Type::Date: return a.date < b.date ? -1 : a.date > b.date ? 1 : 0;
    case Type::Logical: return a.log == b.log ? 0 : (a.log ? 1 : -1);
    case Type::Nil: return 0;
    default: break;
  }
  throw Error(Error::kArgument, "Argument error", op);
}

bool is_empty(const Value& v) {
  switch (v.type) {
    case Type::Char:
    case Type::Memo:
      for (char c : v.str)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
      return true;
    case Type::Num: return v.num == 0;
    case Type::Date: return v.date <= 0;
    case Type::Logical: return !v.log;
    case Type::Nil: return true;
  }
  return true;
}

std::string display(const Value& v) {
  switch (v.type) {
    case Type::Char:
    case Type::Memo: return v.str;
    case Type::Num: {
      std::string s = str(v);
      std::size_t i = s.find_first_not_of(' ');
      return i == std::string::npos ? s : s.substr(i);
    }
    case Type::Date: return dtoc(v.date);
    case Type::Logical: return v.log ? ".T." : ".F.";
    case Type::Nil: return "NIL";
  }
  return "";
}

}  // namespace xbase
