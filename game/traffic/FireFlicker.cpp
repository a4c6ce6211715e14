#include "game/traffic/FireFlicker.h"

#include <cmath>

#include "platform/time/time.h"

GS_REGISTER(FireFlicker)

void FireFlicker::reflect(gs::Reflector<FireFlicker>& r) {
  r.field("rate", &FireFlicker::rate).field("amount", &FireFlicker::amount);
}

void FireFlicker::update() {
  phase_ = std::fmod(phase_ + rate * gs::Time::deltaTime(), 6.2831853f);
  // Two waves a little apart, so the flicker does not read as a steady pulse.
  float s = 1 + amount * (0.6f * std::sin(phase_) + 0.4f * std::sin(phase_ * 2.7f + 1));
  object().setLocalScale({1 + (s - 1) * 0.3f, s, 1 + (s - 1) * 0.3f});
}
