// The xBase value: text (C), number (N), date (D), logical (L), memo (M) or
// NIL. Texts hold code page 852 bytes.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace xbase {

enum class Type : std::uint8_t { Nil, Char, Num, Date, Logical, Memo };

// The one-letter type name xBase programs use ("C", "N", "D", "L", "M", "U").
char type_letter(Type t);

// A run-time error of the kind the error handler reports: a description in
// the runtime's words, the operation that failed and a general error code.
class Error : public std::runtime_error {
 public:
  enum Code { kArgument = 1, kBound = 2, kZeroDiv = 5, kNoVar = 14, kNoFunc = 12 };
  Error(Code code, std::string description, std::string operation)
      : std::runtime_error(description + (operation.empty() ? "" : ": " + operation)),
        code_(code),
        description_(std::move(description)),
        operation_(std::move(operation)) {}
  Code code() const { return code_; }
  const std::string& description() const { return description_; }
  const std::string& operation() const { return operation_; }

 private:
  Code code_;
  std::string description_;
  std::string operation_;
};

// Plain struct on purpose: the expression evaluator reuses values (and the
// capacity of their texts) in place.
struct Value {
  Type type = Type::Nil;
  bool log = false;
  // Numbers carry how they display: decimals, and the width when it is known
  // (a numeric field's width; 0 means "the default width").
  std::uint8_t dec = 0;
  std::uint8_t width = 0;
  std::int32_t date = 0;  // day number; 0 is the empty date
  double num = 0;
  std::string str;  // C and M

  static Value text(std::string_view s) {
    Value v;
    v.type = Type::Char;
    v.str.assign(s);
    return v;
  }
  static Value memo(std::string_view s) {
    Value v = text(s);
    v.type = Type::Memo;
    return v;
  }
  static Value number(double n, int dec = 0, int width = 0) {
    Value v;
    v.type = Type::Num;
    v.num = n;
    v.dec = static_cast<std::uint8_t>(dec);
    v.width = static_cast<std::uint8_t>(width);
    return v;
  }
  static Value day(std::int32_t d) {
    Value v;
    v.type = Type::Date;
    v.date = d;
    return v;
  }
  static Value logical(bool b) {
    Value v;
    v.type = Type::Logical;
    v.log = b;
    return v;
  }

  bool is_text() const { return type == Type::Char || type == Type::Memo; }

  void set_text(std::string_view s) {
    type = Type::Char;
    str.assign(s);
  }
  void set_number(double n, int d = 0) {
    type = Type::Num;
    num = n;
    dec = static_cast<std::uint8_t>(d < 0 ? 0 : d);
    width = 0;
  }
  void set_date(std::int32_t d) {
    type = Type::Date;
    date = d;
  }
  void set_logical(bool b) {
    type = Type::Logical;
    log = b;
  }
};

// xBase comparison. Texts compare byte by byte; with exact == false a text
// equals another when it begins with it (the right-hand one), as with exact
// comparison off. Different types are an argument error naming `op`.
int compare(const Value& a, const Value& b, bool exact, const char* op);
bool equal_prefix(std::string_view a, std::string_view b);  // a = b, exact off

// EMPTY(): blank text, zero, empty date, false, NIL.
bool is_empty(const Value& v);

// What `berctl eval` and the debugger show: the text itself, a number as
// LTRIM(STR(x)), a date as DTOC, .T./.F., NIL.
std::string display(const Value& v);

}  // namespace xbase
