// The expression compiler for index keys and filter conditions. An
// expression reaches only fields (through the binder its caller gives),
// named values, literals and registered functions. It is compiled once and
// evaluated for every record, so evaluation allocates nothing in the steady
// state.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "xbase/functions.h"
#include "xbase/memvar.h"
#include "xbase/value.h"

namespace xbase {

// Reads one field of the current record of a work area.
class FieldRef {
 public:
  virtual ~FieldRef() = default;
  virtual void read(Value& out) = 0;
};

// Supplied by the table engine: binds a field name at compile time.
class FieldBinder {
 public:
  virtual ~FieldBinder() = default;
  // alias is empty for the current work area. Returns nullptr when there is
  // no such field; sets *error when the alias itself is unknown.
  virtual std::unique_ptr<FieldRef> bind(std::string_view alias, std::string_view field,
                                         std::string* error) = 0;
};

struct CompileOptions {
  FieldBinder* fields = nullptr;
  Memvars* memvars = nullptr;      // nullptr: the global registry
  Functions* functions = nullptr;  // nullptr: the global registry
};

struct CompileError {
  std::string message;
  std::size_t position = 0;  // 1-based byte position in the source
  std::string what() const;  // "position N: message"
};

class Node;

class Expression {
 public:
  ~Expression();
  Expression(const Expression&) = delete;
  Expression& operator=(const Expression&) = delete;

  // nullptr and *error filled when the text is not a valid expression.
  static std::unique_ptr<Expression> compile(std::string_view source, const CompileOptions& options,
                                             CompileError* error);
  static std::unique_ptr<Expression> compile(std::string_view source, CompileError* error) {
    return compile(source, CompileOptions{}, error);
  }

  // The value; valid until the next eval. Throws xbase::Error on a run-time
  // error (a type mismatch, an undefined named value).
  const Value& eval();
  const std::string& source() const { return source_; }
  bool is_constant() const;

 private:
  Expression(std::string source, std::unique_ptr<Node> root);
  std::string source_;
  std::unique_ptr<Node> root_;
};

}  // namespace xbase
