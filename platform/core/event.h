#pragma once
// A game-wide event: listeners are keyed by their owner so a component can remove its own.
#include <algorithm>
#include <functional>
#include <vector>

namespace gs {

template <typename... Args>
class Event {
 public:
  using Fn = std::function<void(Args...)>;
  void add(const void* owner, Fn fn) { listeners_.push_back({owner, std::move(fn)}); }
  void remove(const void* owner) {
    std::erase_if(listeners_, [owner](const Entry& e) { return e.owner == owner; });
  }
  void clear() { listeners_.clear(); }
  size_t size() const { return listeners_.size(); }
  // Listeners added or removed while raising take effect on the next raise.
  void raise(Args... args) const {
    auto copy = listeners_;
    for (auto& e : copy) e.fn(args...);
  }

 private:
  struct Entry {
    const void* owner;
    Fn fn;
  };
  std::vector<Entry> listeners_;
};

}  // namespace gs
