#pragma once
// Calls due at a time on a clock the owner advances (the local providers use unscaled seconds).
#include <cstdint>
#include <functional>
#include <vector>

namespace gs {

class TimerQueue {
 public:
  // Runs `fn` at the first advance reaching now() + seconds.
  void after(double seconds, std::function<void()> fn);
  // Runs every call due by `now` (seconds), earliest first; calls added meanwhile wait for the next one.
  void advance(double now);
  double now() const { return now_; }
  size_t pending() const { return entries_.size(); }

 private:
  struct Entry {
    double due;
    uint64_t order;
    std::function<void()> fn;
  };
  std::vector<Entry> entries_;
  double now_ = 0;
  uint64_t nextOrder_ = 0;
};

}  // namespace gs
