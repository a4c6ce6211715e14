#include "game/traffic/DetectPlayerAhead.h"

#include <cmath>

#include "platform/core/log.h"
#include "platform/movers/route_mover.h"
#include "platform/physics/physics_world.h"

GS_REGISTER(DetectPlayerAhead)

void DetectPlayerAhead::reflect(gs::Reflector<DetectPlayerAhead>& r) {
  r.field("left", &DetectPlayerAhead::left)
      .field("right", &DetectPlayerAhead::right)
      .field("center", &DetectPlayerAhead::center);
}

void DetectPlayerAhead::start() {
  if (auto* m = getComponent<gs::RouteMover>()) prevspeed = m->speed;
}

bool DetectPlayerAhead::busAhead() const {
  auto* world = gs::PhysicsWorld::get();
  if (!world) return false;
  // Rays 10 m long cannot reach a bus this far away: most frames cast nothing.
  const gs::SceneObject* bus = engine().findWithTag("Player");
  if (!bus || glm::length(bus->position() - object().position()) > kRayLength + kBusReach) return false;
  for (const auto& origin : {center, left, right}) {
    if (!origin) continue;
    gs::RaycastHit hit;
    if (!world->raycast(origin->position(), origin->forward(), kRayLength, hit)) continue;
    gs::SceneObject* hitObject = hit.object ? hit.object : hit.collider;
    if (hitObject && hitObject->compareTag("Player") && onLaneAhead(hit.point)) return true;
  }
  return false;
}

bool DetectPlayerAhead::onLaneAhead(const gs::Vec3& point) const {
  auto* mover = getComponent<gs::RouteMover>();
  if (!mover || mover->loopLength() <= 0) return true;
  for (float d = 0; d <= kRayLength + mover->length; d += 1) {
    gs::Vec3 q = mover->pointAt(mover->distance() + d);
    if (std::hypot(q.x - point.x, q.z - point.z) < kLaneReach) return true;
  }
  return false;
}

// Held for as long as the bus stays ahead (not every other frame), and a hold made elsewhere
// (a bay's parking check) is left alone: only this component's own 0 is undone.
void DetectPlayerAhead::update() {
  auto* mover = getComponent<gs::RouteMover>();
  if (!mover) return;
  if (busAhead()) {
    if (!playerdetected) {
      ownHold = mover->speed != 0;
      mover->changeSpeed(0);
    }
    playerdetected = true;
    return;
  }
  if (!playerdetected) return;
  playerdetected = false;
  gs::logf("speeeeed : ", mover->currentSpeed());
  if (ownHold && mover->speed == 0) mover->changeSpeed(prevspeed);
  ownHold = false;
}
