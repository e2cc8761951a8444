// Named values ("memvars"): one registry of run-wide values with stable
// slots. Hot code keeps a reference to its slot; names built at run time go
// through the same lookup. Names are case-insensitive.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

#include "xbase/value.h"

namespace xbase {

class Memvars {
 public:
  struct Slot {
    std::string name;  // upper case
    Value value;
    bool defined = false;
  };

  // The run's registry.
  static Memvars& global();

  // The slot of a name, created (undefined) when missing. The reference stays
  // valid for the life of the registry.
  Slot& slot(std::string_view name);
  // nullptr when the name was never created or is not defined.
  const Value* find(std::string_view name) const;
  Value* find(std::string_view name);
  bool defined(std::string_view name) const { return find(name) != nullptr; }

  // Declares (PUBLIC) or assigns a value.
  Value& set(std::string_view name, Value v);
  // The value, or an error "Variable does not exist" naming it.
  const Value& get(std::string_view name) const;
  // Undefines a value; its slot stays.
  void release(std::string_view name);
  void clear();

 private:
  static std::string key(std::string_view name);
  std::deque<Slot> slots_;
  std::unordered_map<std::string, Slot*> index_;
};

}  // namespace xbase
