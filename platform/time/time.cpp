/*
 * Keeps one process-wide pointer to the current clock, which the Time accessors read through. The
 * two awaiters use the same clock to write a wake time or wake frame into the promise of the
 * suspending routine. A clock must be set before either is used, because the pointer is
 * dereferenced without a check.
 */
#include "platform/time/time.h"

#include <utility>

#include "platform/time/routine.h"

namespace gs {

namespace {
Clock* gClock = nullptr;
}

Clock& currentClock() { return *gClock; }
Clock* setCurrentClock(Clock* clock) { return std::exchange(gClock, clock); }

float Time::deltaTime() { return currentClock().deltaTime; }
float Time::unscaledDeltaTime() { return currentClock().unscaledDeltaTime; }
double Time::time() { return currentClock().time; }
double Time::unscaledTime() { return currentClock().unscaledTime; }
float Time::timeScale() { return currentClock().timeScale; }
void Time::setTimeScale(float s) { currentClock().timeScale = s < 0 ? 0 : s; }
float Time::fixedDeltaTime() { return currentClock().fixedDeltaTime; }
int64_t Time::frameCount() { return currentClock().frameCount; }

void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
  auto& p = h.promise();
  p.waitingSeconds = true;
  p.wakeAt = currentClock().time + seconds;
}

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
  auto& p = h.promise();
  p.waitingSeconds = false;
  // Suspending in frame 41 stores 42.
  p.wakeFrame = currentClock().frameCount + 1;
}

}  // namespace gs
