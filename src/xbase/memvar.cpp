/*
 * Keeps the run's named values. Names are trimmed and upper-cased into one key, so " total" and
 * "TOTAL" share a slot. Slots live in a deque that only grows, and index_ maps each key to its
 * slot's address. release and clear only mark slots undefined, so references from slot stay
 * usable, while find and get treat those slots as missing.
 */
#include "xbase/memvar.h"

#include "xbase/strings.h"

namespace xbase {

Memvars& Memvars::global() {
  static Memvars registry;
  return registry;
}

std::string Memvars::key(std::string_view name) { return upper(alltrim(name)); }

Memvars::Slot& Memvars::slot(std::string_view name) {
  std::string k = key(name);
  auto it = index_.find(k);
  if (it != index_.end()) return *it->second;
  // A new slot starts undefined; push_back on a deque never moves existing elements, so pointers
  // already in index_ stay valid.
  slots_.push_back(Slot{k, Value{}, false});
  Slot* s = &slots_.back();
  index_.emplace(std::move(k), s);
  return *s;
}

const Value* Memvars::find(std::string_view name) const {
  auto it = index_.find(key(name));
  if (it == index_.end() || !it->second->defined) return nullptr;
  return &it->second->value;
}

Value* Memvars::find(std::string_view name) {
  auto it = index_.find(key(name));
  if (it == index_.end() || !it->second->defined) return nullptr;
  return &it->second->value;
}

Value& Memvars::set(std::string_view name, Value v) {
  Slot& s = slot(name);
  s.value = std::move(v);
  s.defined = true;
  return s.value;
}

const Value& Memvars::get(std::string_view name) const {
  const Value* v = find(name);
  if (!v) throw Error(Error::kNoVar, "Variable does not exist", key(name));
  return *v;
}

void Memvars::release(std::string_view name) {
  auto it = index_.find(key(name));
  if (it == index_.end()) return;
  it->second->defined = false;
  it->second->value = Value{};
}

void Memvars::clear() {
  for (Slot& s : slots_) {
    s.defined = false;
    s.value = Value{};
  }
}

}  // namespace xbase
