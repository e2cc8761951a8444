// The functions an expression may call: a registry of pure functions on
// values. Later layers add theirs (the Hungarian sort key, table functions).
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "xbase/value.h"

namespace xbase {

// The arguments of one call, with checked access: a wrong type is an
// argument error that names the function.
class Args {
 public:
  Args(const Value* const* v, int n, const char* fn) : v_(v), n_(n), fn_(fn) {}
  int size() const { return n_; }
  // Present and not NIL.
  bool has(int i) const { return i < n_ && v_[i]->type != Type::Nil; }
  const Value& operator[](int i) const { return *v_[i]; }
  double num(int i) const;
  long integer(int i) const;  // the number truncated, clamped to a long
  std::string_view text(int i) const;
  std::int32_t date(int i) const;
  bool logical(int i) const;
  [[noreturn]] void fail() const;
  const char* name() const { return fn_; }

 private:
  const Value* const* v_;
  int n_;
  const char* fn_;
};

using Function = void (*)(const Args& args, Value& out);

struct FunctionDef {
  std::string name;  // upper case
  int min_args = 0;
  int max_args = 0;
  Function fn = nullptr;
  // Pure functions with constant arguments are evaluated while compiling.
  bool pure = true;
};

class Functions {
 public:
  // The registry with the runtime's own functions in it.
  static Functions& global();
  void add(FunctionDef def);
  const FunctionDef* find(std::string_view name) const;

 private:
  std::unordered_map<std::string, FunctionDef> defs_;
};

// Registers the runtime's functions (ROUND, STR, SUBSTR, DTOS, TRANSFORM ...).
void register_builtins(Functions& f);

}  // namespace xbase
