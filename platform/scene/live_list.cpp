/*
 * Keeps component pointers sorted by sceneOrder(), with binary search for late inserts, removal
 * and lookup.
 */
#include "platform/scene/live_list.h"

#include <algorithm>

namespace gs {
namespace {
bool before(const Component* a, uint64_t seq) { return a->sceneOrder() < seq; }
}  // namespace

void LiveList::insert(Component* c) {
  // Mostly the newest component: append without a search.
  if (items_.empty() || items_.back()->sceneOrder() < c->sceneOrder()) {
    items_.push_back(c);
    return;
  }
  auto at = std::lower_bound(items_.begin(), items_.end(), c->sceneOrder(), before);
  // A component already listed is found at its own place and left alone, the last one included,
  // since an equal order skips the append above.
  if (at == items_.end() || *at != c) items_.insert(at, c);
}

void LiveList::erase(Component* c) {
  auto at = std::lower_bound(items_.begin(), items_.end(), c->sceneOrder(), before);
  if (at != items_.end() && *at == c) items_.erase(at);
}

size_t LiveList::upperBound(uint64_t seq) const {
  // With orders 2, 5, 9 a seq of 5 gives index 2, and 9 gives 3, the size.
  auto at = std::upper_bound(items_.begin(), items_.end(), seq,
                             [](uint64_t s, const Component* c) { return s < c->sceneOrder(); });
  return static_cast<size_t>(at - items_.begin());
}

namespace detail {
size_t nextTypeKey() {
  static size_t next = 0;
  return next++;
}
}  // namespace detail

}  // namespace gs
