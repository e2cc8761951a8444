/*
 * Stuffed text bytes widen through unsigned char to keys 0 to 255. Binding lookups return pointers
 * into the live map, and saved binding sets form a stack.
 */
#include "term/keyboard.h"

namespace term {

void Keyboard::stuff_text(std::string_view text) {
  for (char c : text) queue_.push_back(static_cast<unsigned char>(c));
}

Key Keyboard::pop() {
  if (queue_.empty()) return K_NONE;
  Key k = queue_.front();
  queue_.pop_front();
  return k;
}

const Keyboard::Handler* Keyboard::binding(Key k) const {
  auto it = bindings_.find(k);
  return it == bindings_.end() ? nullptr : &it->second;
}

void Keyboard::restore_bindings() {
  // Restoring with nothing saved leaves the current bindings unchanged.
  if (saved_.empty()) return;
  bindings_ = std::move(saved_.back());
  saved_.pop_back();
}

bool Keyboard::run_binding(Key k) {
  const Handler* h = binding(k);
  if (!h) return false;
  Handler copy = *h;
  copy(k);
  return true;
}

}  // namespace term
