#pragma once
// Enabled components in scene order (the order they were created in), kept up to date as they
// are enabled and disabled, so that a per-frame pass costs the components it calls.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/scene/component.h"

namespace gs {

class LiveList {
 public:
  const std::vector<Component*>& items() const { return items_; }
  void insert(Component* c);
  void erase(Component* c);
  // The index of the first component later in scene order than `seq`.
  size_t upperBound(uint64_t seq) const;

 private:
  std::vector<Component*> items_;
};

namespace detail {
size_t nextTypeKey();
// A small dense number per C++ type, for the engine's per-type tables (no RTTI per lookup).
template <typename T>
size_t typeKey() {
  static const size_t key = nextTypeKey();
  return key;
}
}  // namespace detail

}  // namespace gs
