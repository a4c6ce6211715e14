/*
 * Turns a vehicle's physics state into sound on each update: revs and throttle set the engine's
 * pitch and volume, tyre slip drives a loop, and a stop on the foot brake fires a one-shot.
 * update() looks up the physics, stores the engine values, hands the physics to scrub() and then
 * runs the brake release. The stored values are kept even without an audio source, so the getters
 * still report them.
 */
#include "platform/vehicle/vehicle_sound.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_source.h"
#include "platform/vehicle/vehicle_physics.h"

namespace gs {

GS_REGISTER(VehicleSound)

void VehicleSound::reflect(Reflector<VehicleSound>& r) {
  r.field("mute", &VehicleSound::mute)
      .field("minPitch", &VehicleSound::minPitch)
      .field("maxPitch", &VehicleSound::maxPitch)
      .field("minVolume", &VehicleSound::minVolume)
      .field("maxVolume", &VehicleSound::maxVolume)
      .field("audioSource", &VehicleSound::audioSource)
      .field("brakeReleaseClip", &VehicleSound::brakeReleaseClip)
      .field("effectsSource", &VehicleSound::effectsSource)
      .field("brakeReleaseVolume", &VehicleSound::brakeReleaseVolume)
      .field("tyreSource", &VehicleSound::tyreSource)
      .field("tyreVolume", &VehicleSound::tyreVolume);
}

// The scrub follows the slip quickly up and a little slower down, and the loop only plays while
// it is heard.
void VehicleSound::scrub(const VehiclePhysics& v) {
  auto* src = tyreSource ? tyreSource->getComponent<AudioSource>() : nullptr;
  if (!src) return;
  float target = mute ? 0.0f : v.tyreSlip();
  float rate = target > tyres_ ? 12.0f : 5.0f;
  tyres_ += (target - tyres_) * std::min(1.0f, rate * Time::deltaTime());
  // The fall only ever nears 0, so without this snap the test for 0 below would hardly be met and
  // the loop would play on unheard.
  if (tyres_ < 0.01f) tyres_ = 0;
  src->volume = tyreVolume * tyres_;
  if (tyres_ > 0 && !src->isPlaying()) src->play();
  if (tyres_ == 0 && src->isPlaying()) src->stop();
}

float VehicleSound::engineVolume() const { return mute || !isActiveAndEnabled() ? 0.0f : volume_; }

void VehicleSound::update() {
  const VehiclePhysics* v = nullptr;
  for (SceneObject* o = &object(); o && !v; o = o->parent()) v = o->getComponent<VehiclePhysics>();
  if (!v) return;
  float r = v->revs();
  float load = std::abs(v->paused ? 0.0f : v->throttleInput);
  pitch_ = lerpf(minPitch, maxPitch, r);
  // Half revs at full throttle give 0.6 * 0.5 + 0.4 = 0.7, which on the default range is a volume
  // of 0.805.
  volume_ = lerpf(minVolume, maxVolume, std::clamp(0.6f * r + 0.4f * load, 0.0f, 1.0f));
  if (auto* src = audioSource ? audioSource->getComponent<AudioSource>() : nullptr) {
    src->pitch = pitch_;
    src->volume = engineVolume();
  }
  scrub(*v);
  // Above walking pace it has rolled; standing again on the foot brake, the air goes.
  float speed = std::abs(v->forwardSpeed());
  if (speed > kRolledSpeed) rolled_ = true;
  // rolled_ is a latch: one stop gives one release, and creeping between the two speeds neither
  // sets nor spends it.
  if (!rolled_ || speed > kStoppedSpeed || v->brakeInput <= 0) return;
  rolled_ = false;
  // Counted before the source, clip and mute checks, so a silent release counts too.
  ++releases_;
  auto* fx = effectsSource ? effectsSource->getComponent<AudioSource>() : nullptr;
  if (fx && !brakeReleaseClip.empty() && !mute) fx->playOneShot(brakeReleaseClip, brakeReleaseVolume);
}

}  // namespace gs
