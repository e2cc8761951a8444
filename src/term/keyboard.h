// The keyboard queue and the hot keys.
//
// Keys typed by the user and keys "stuffed" by the program travel through
// the same queue, which is how a form is confirmed (PgDn stuffs Enter keys)
// and how pickers fill a field. Hot keys are handlers bound to keys; wait
// states (form fields, menus) run them when such a key is read. Bindings can
// be saved and restored as a whole, as a browse does when it takes PgUp and
// PgDn away from the form below it.
#pragma once
#include <deque>
#include <functional>
#include <map>
#include <string_view>
#include <vector>

#include "term/keys.h"

namespace term {

class Keyboard {
 public:
  using Handler = std::function<void(Key)>;

  void stuff(Key k) { queue_.push_back(k); }
  void stuff(Key k, int times) {
    for (int i = 0; i < times; ++i) queue_.push_back(k);
  }
  // Each code page 852 byte of `text` as a key.
  void stuff_text(std::string_view text);
  void flush() { queue_.clear(); }
  bool has_queued() const { return !queue_.empty(); }
  std::size_t queued() const { return queue_.size(); }
  // The first queued key, removed; K_NONE when the queue is empty.
  Key pop();

  void bind(Key k, Handler h) { bindings_[k] = std::move(h); }
  void unbind(Key k) { bindings_.erase(k); }
  // The handler bound to k, or nullptr.
  const Handler* binding(Key k) const;
  bool bound(Key k) const { return binding(k) != nullptr; }
  // Saves all bindings; restore_bindings() brings back the last saved set.
  void push_bindings() { saved_.push_back(bindings_); }
  void restore_bindings();
  // Runs the handler bound to k; false when k has none. The handler runs on
  // a copy, so it may rebind its own key.
  bool run_binding(Key k);

 private:
  std::deque<Key> queue_;
  std::map<Key, Handler> bindings_;
  std::vector<std::map<Key, Handler>> saved_;
};

}  // namespace term
