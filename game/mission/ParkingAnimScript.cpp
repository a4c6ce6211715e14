/*
 * Runs one endless routine that hides a single child per step and waits between steps.
 */
#include "game/mission/ParkingAnimScript.h"

GS_REGISTER(ParkingAnimScript)

void ParkingAnimScript::start() { startRoutine(animate()); }

gs::Routine ParkingAnimScript::animate() {
  // After the last entry the list restarts at 0, so the gap sweeps back and forth.
  static constexpr int kHidden[4] = {0, 1, 2, 1};  // the child hidden in each step
  for (;;) {
    for (int hidden : kHidden) {
      for (int i = 0; i < 3; ++i)
        if (auto* c = object().child(static_cast<size_t>(i))) c->setActive(i != hidden);
      co_await gs::waitSeconds(0.5);
    }
  }
}
