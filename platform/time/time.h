#pragma once
// Game time: the scaled and unscaled clocks of the running engine.
#include <cstdint>

namespace gs {

struct Clock {
  double time = 0;          // scaled seconds since start
  double unscaledTime = 0;  // real seconds since start
  float deltaTime = 0;      // scaled seconds of this frame (the fixed step inside physics steps)
  float unscaledDeltaTime = 0;
  float timeScale = 1;  // 0 freezes scaled time and physics, 2 doubles it
  float fixedDeltaTime = 0.02f;
  int64_t frameCount = 0;
};

// The clock of the running engine. The engine makes its clock the current one while it lives, so
// time builds on nothing above it; reading it with no engine alive is a programming error.
Clock& currentClock();
// Returns the clock that was current before (nullptr when there was none).
Clock* setCurrentClock(Clock* clock);

// Static accessors onto the running engine's clock.
struct Time {
  static float deltaTime();
  static float unscaledDeltaTime();
  static double time();
  static double unscaledTime();
  static float timeScale();
  static void setTimeScale(float s);
  static float fixedDeltaTime();
  static int64_t frameCount();
};

}  // namespace gs
