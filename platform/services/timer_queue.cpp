/*
 * Holds delayed calls and runs those that are due, in time order, whenever the owner moves the
 * clock forward.
 */
#include "platform/services/timer_queue.h"

#include <algorithm>

namespace gs {

void TimerQueue::after(double seconds, std::function<void()> fn) {
  entries_.push_back({now_ + std::max(0.0, seconds), nextOrder_++, std::move(fn)});
}

void TimerQueue::advance(double now) {
  now_ = std::max(now_, now);
  // Due calls leave the queue before running, because a call may add entries and invalidate
  // iterators.
  std::vector<Entry> due;
  auto notDue = std::stable_partition(entries_.begin(), entries_.end(),
                                      [this](const Entry& e) { return e.due <= now_; });
  std::move(entries_.begin(), notDue, std::back_inserter(due));
  entries_.erase(entries_.begin(), notDue);
  std::sort(due.begin(), due.end(), [](const Entry& a, const Entry& b) {
    return a.due != b.due ? a.due < b.due : a.order < b.order;
  });
  for (auto& e : due) e.fn();
}

}  // namespace gs
