#pragma once
// A state that holds the game at its own time scale while it lasts (the pause dialog, the full
// map, the low-fuel offer) and, on leaving, puts back the scale that was in force when it began:
// states stack, so closing the map during boarding keeps boarding's 2x and resuming from a pause
// over the map keeps the map's stop.
#include "platform/time/time.h"

class TimeStop {
 public:
  // Enters the state at `scale`; entering again while in it keeps the first scale to go back to.
  void begin(float scale) {
    if (!on) before = gs::Time::timeScale();
    on = true;
    gs::Time::setTimeScale(scale);
  }
  // Leaves the state (nothing when not in it).
  void end() {
    if (!on) return;
    on = false;
    gs::Time::setTimeScale(before);
  }
  bool active() const { return on; }

 private:
  bool on = false;
  float before = 1;
};
