/*
 * Feeds two speed displays from the object's own components. A routine started once samples the
 * rigid body's full velocity for the digits, while the per-frame update turns the needle by the
 * vehicle's forward speed alone, so sideways sliding shows only in the digits.
 */
#include "game/play/SpeedoMeterWorking.h"

GS_REGISTER(SpeedoMeterWorking)

void SpeedoMeterWorking::reflect(gs::Reflector<SpeedoMeterWorking>& r) {
  r.field("needleSprite", &SpeedoMeterWorking::needleSprite)
      .field("sppedText", &SpeedoMeterWorking::sppedText);
}

void SpeedoMeterWorking::start() { startRoutine(SpeedoMeter()); }

gs::Routine SpeedoMeterWorking::SpeedoMeter() {
  for (;;) {
    co_await gs::waitSeconds(0.05);
    auto* body = getComponent<gs::RigidBody>();
    kph = body ? glm::length(body->velocity()) * 3.6f : 0.0f;
    // The cast drops the fraction: 9.9 m/s is 35.64 km/h and shows 35.
    speed = static_cast<int>(kph);
    if (sppedText) sppedText->text = std::to_string(speed);
  }
}

// Four degrees per metre per second, the same forwards and backwards.
void SpeedoMeterWorking::update() {
  if (!needleSprite) return;
  auto* vehicle = getComponent<gs::VehiclePhysics>();
  float v = vehicle ? vehicle->forwardSpeed() : 0.0f;
  KMHNeedleRotation = v > 0 ? v * 4 : v * -4;
  gs::Vec3 e = gs::toEulerDegrees(needleSprite->localRotation());
  // The angle is kept positive and negated only here; x and y keep their current tilt.
  needleSprite->setLocalEulerDegrees({e.x, e.y, -KMHNeedleRotation});
}
