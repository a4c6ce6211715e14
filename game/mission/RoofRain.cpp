/*
 * Ramps a 0..1 level by frame time toward rain or silence, scales it by the current view's volume,
 * and runs the audio source only while the level is above 0.
 */
#include "game/mission/RoofRain.h"

#include <algorithm>

#include "game/camera/CameraController.h"
#include "platform/audio/audio_source.h"

GS_REGISTER(RoofRain)

void RoofRain::reflect(gs::Reflector<RoofRain>& r) {
  r.field("cabVolume", &RoofRain::cabVolume)
      .field("outsideVolume", &RoofRain::outsideVolume)
      .field("fadeSeconds", &RoofRain::fadeSeconds);
}

void RoofRain::update() {
  auto* src = getComponent<gs::AudioSource>();
  if (!src) return;
  // The 0.01 floor prevents division by zero. A 1 s fade and a 0.02 s frame give a step of 0.02.
  float step = gs::Time::deltaTime() / std::max(fadeSeconds, 0.01f);
  level_ = std::clamp(level_ + (raining_ ? step : -step), 0.0f, 1.0f);
  const bool cab = CameraController::instance && CameraController::instance->camnumValue() == 1;
  src->volume = level_ * (cab ? cabVolume : outsideVolume);
  if (level_ > 0 && !src->isPlaying()) src->play();
  // The clamp ends a fade on exactly 0, so this equality test is reliable.
  if (level_ == 0 && src->isPlaying()) src->stop();
}
