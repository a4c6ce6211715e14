/*
 * Reads and sets the current engine's clock, and stores in a suspended routine's promise when its
 * wait ends. Neither wait resumes the routine; it only leaves the condition to be tested.
 */
#include "platform/time/time.h"

#include "platform/scene/engine.h"
#include "platform/time/routine.h"

namespace gs {

float Time::deltaTime() { return Engine::current().clock().deltaTime; }
float Time::unscaledDeltaTime() { return Engine::current().clock().unscaledDeltaTime; }
double Time::time() { return Engine::current().clock().time; }
double Time::unscaledTime() { return Engine::current().clock().unscaledTime; }
float Time::timeScale() { return Engine::current().clock().timeScale; }
// A negative scale is stored as 0, which freezes scaled time.
void Time::setTimeScale(float s) { Engine::current().clock().timeScale = s < 0 ? 0 : s; }
float Time::fixedDeltaTime() { return Engine::current().clock().fixedDeltaTime; }
int64_t Time::frameCount() { return Engine::current().clock().frameCount; }

void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
  auto& p = h.promise();
  p.waitingSeconds = true;
  // An absolute deadline: at scaled time 10, a wait of 2 gives 12.
  p.wakeAt = Engine::current().clock().time + seconds;
}

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
  auto& p = h.promise();
  // The promise outlives each wait, so an earlier seconds-wait may have left this set.
  p.waitingSeconds = false;
  p.wakeFrame = Engine::current().clock().frameCount + 1;
}

}  // namespace gs
