#include "platform/vehicle/vehicle_impacts.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_source.h"
#include "platform/physics/rigid_body.h"

namespace gs {

GS_REGISTER(VehicleImpacts)

void VehicleImpacts::reflect(Reflector<VehicleImpacts>& r) {
  r.field("audioSource", &VehicleImpacts::audioSource)
      .field("clip", &VehicleImpacts::clip)
      .field("threshold", &VehicleImpacts::threshold)
      .field("fullAt", &VehicleImpacts::fullAt)
      .field("volume", &VehicleImpacts::volume)
      .field("cooldown", &VehicleImpacts::cooldown);
}

void VehicleImpacts::onEnable() { hasLast_ = false; }

// Before each step the body's velocity is the last step's result: the difference to the one
// before is what that step did to it.
void VehicleImpacts::physicsStep() {
  auto* body = getComponent<RigidBody>();
  if (!body || !body->inWorld() || body->isKinematic) {
    hasLast_ = false;
    return;
  }
  Vec3 v = body->velocity();
  // Settling on the suspension after being placed is no knock; a jolt up or down counts half.
  Vec3 dv = v - lastVelocity_;
  dv.y *= 0.5f;
  float knock = hasLast_ ? glm::length(dv) : 0.0f;
  if (!hasLast_) settledAt_ = Time::time() + kSettleSeconds;
  lastVelocity_ = v;
  hasLast_ = true;
  if (knock < threshold || Time::time() < settledAt_) return;
  lastKnock_ = knock;
  ++knocks_;
  // A contact that gives starts with a small knock and grows over the next steps: within the
  // cooldown only a knock twice as hard as the one heard plays again, so the loud part is heard.
  double now = Time::time();
  if (now < quietUntil_ && knock < 2 * heard_) return;
  quietUntil_ = now + cooldown;
  heard_ = knock;
  auto* src = audioSource ? audioSource->getComponent<AudioSource>() : nullptr;
  // Heard by its loudness rather than its energy: a kerb's knock is a thud over the engine.
  if (src && !clip.empty())
    src->playOneShot(clip, volume * std::clamp(std::sqrt(knock / fullAt), 0.15f, 1.0f));
}

}  // namespace gs
