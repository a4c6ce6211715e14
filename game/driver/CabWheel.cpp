/*
 * Turns the model about its own up axis from the rotation kept in start, so frames never add up;
 * without a VehiclePhysics here or above, nothing moves.
 */
#include "game/driver/CabWheel.h"

#include <algorithm>

#include "game/driver/hands.h"
#include "platform/vehicle/vehicle_physics.h"

GS_REGISTER(CabWheel)

void CabWheel::start() { base = object().localRotation(); }

void CabWheel::update() {
  gs::VehiclePhysics* vp = nullptr;
  for (gs::SceneObject* o = &object(); o && !vp; o = o->parent()) vp = o->getComponent<gs::VehiclePhysics>();
  if (!vp) return;
  wheelAngle = std::clamp(vp->steeringAngle * hands::kWheelPerSteer, -hands::kWheelLimit, hands::kWheelLimit);
  object().setLocalRotation(base * glm::angleAxis(glm::radians(wheelAngle), gs::kUp));
}
