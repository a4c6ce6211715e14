#pragma once
// Timed routines as C++20 coroutines. A routine belongs to a component; it waits scaled seconds
// (`co_await gs::waitSeconds(2)`) or one frame (`co_await gs::nextFrame()`), and ends when it
// returns, when its owner stops all of its routines, is destroyed, or its object is deactivated.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace gs {

class Routine {
 public:
  struct promise_type {
    double wakeAt = 0;       // scaled time at which a seconds-wait ends
    int64_t wakeFrame = -1;  // frame number at which a frame-wait ends (-1: none)
    bool waitingSeconds = false;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }
  Handle release() { return std::exchange(h_, {}); }

 private:
  Handle h_;
};

// Waits this many seconds of scaled game time (never ends while the time scale stays 0).
struct WaitSeconds {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

// Waits until the next frame's routine phase, whatever the time scale.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

inline WaitSeconds waitSeconds(double s) { return WaitSeconds{s}; }
inline NextFrame nextFrame() { return NextFrame{}; }

}  // namespace gs
