/*
 * Moves the light's intensity each frame towards its starting or dimmed value, as the animator's
 * "isdim" flag asks.
 */
#include "game/mission/SunDimmer.h"

#include "platform/anim/animator.h"
#include "platform/render/light.h"

GS_REGISTER(SunDimmer)

void SunDimmer::reflect(gs::Reflector<SunDimmer>& r) {
  r.field("dimIntensity", &SunDimmer::dimIntensity).field("fadeSeconds", &SunDimmer::fadeSeconds);
}

void SunDimmer::start() {
  if (auto* light = getComponent<gs::Light>()) bright = light->intensity;
}

void SunDimmer::update() {
  auto* light = getComponent<gs::Light>();
  auto* anim = getComponent<gs::Animator>();
  if (!light || !anim) return;
  float target = anim->getBool("isdim") ? bright * dimIntensity : bright;
  // With bright 1 and the defaults, the gap of 0.55 closes in 1.5 s; zero fadeSeconds jumps at
  // once.
  float step = fadeSeconds > 0 ? bright * (1 - dimIntensity) * gs::Time::deltaTime() / fadeSeconds : bright;
  light->intensity = gs::moveTowards(light->intensity, target, step);
}
