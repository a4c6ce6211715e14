/*
 * Compares the fuel percentage with the warning level each frame and, at or under it, switches the
 * icon's alpha between full and faint.
 */
#include "game/play/FuelWarningBlink.h"

#include <cmath>

#include "game/play/TimeerScript.h"
#include "platform/time/time.h"

GS_REGISTER(FuelWarningBlink)

void FuelWarningBlink::reflect(gs::Reflector<FuelWarningBlink>& r) {
  r.field("timer", &FuelWarningBlink::timer)
      .field("icon", &FuelWarningBlink::icon)
      .field("period", &FuelWarningBlink::period);
}

void FuelWarningBlink::update() {
  if (!timer || !icon) return;
  const bool low = timer->percentage() <= TimeerScript::kFuelWarningPercent;
  if (!low) {
    // Restores full alpha only on the frame the warning ends, so a blink cannot leave the icon
    // faint.
    if (blinking_) icon->color.a = 1;
    blinking_ = false;
    return;
  }
  blinking_ = true;
  clock += gs::Time::unscaledDeltaTime();
  // With a period of 0.8, a clock of 1.0 leaves 0.2 and shows full; 1.3 leaves 0.5 and shows
  // faint.
  icon->color.a = std::fmod(clock, period) < period * 0.5f ? 1.0f : 0.15f;
}
