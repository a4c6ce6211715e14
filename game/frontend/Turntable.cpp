/*
 * Rotates its object every frame, either by an increment or, with a swing, from a sine added to
 * the rotation stored at start.
 */
#include "game/frontend/Turntable.h"

#include <cmath>

#include "platform/time/time.h"

GS_REGISTER(Turntable)

void Turntable::start() { startRotation = object().localRotation(); }

void Turntable::update() {
  if (swingDegrees <= 0) {
    object().rotateAround(gs::Vec3(0, 1, 0), degreesPerSecond * gs::Time::deltaTime());
    return;
  }
  swingTime += gs::Time::deltaTime();
  // Dividing by swingDegrees keeps the peak speed at degreesPerSecond: 20 with a swing of 30
  // reaches 30 degrees after about 2.4 s.
  float yaw = swingDegrees * std::sin(swingTime * degreesPerSecond / swingDegrees);
  object().setLocalRotation(startRotation * gs::eulerDegrees({0, yaw, 0}));
}
