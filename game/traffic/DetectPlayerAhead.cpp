#include "game/traffic/DetectPlayerAhead.h"

#include <cmath>

#include "platform/core/log.h"
#include "platform/movers/route_mover.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"

GS_REGISTER(DetectPlayerAhead)

void DetectPlayerAhead::reflect(gs::Reflector<DetectPlayerAhead>& r) {
  r.field("left", &DetectPlayerAhead::left)
      .field("right", &DetectPlayerAhead::right)
      .field("center", &DetectPlayerAhead::center);
}

void DetectPlayerAhead::start() {
  mover_ = getComponent<gs::RouteMover>();
  if (mover_) prevspeed = mover_->speed;
}

// The route mover, looked up once (and again should it go away).
gs::RouteMover* DetectPlayerAhead::mover() const {
  gs::RouteMover* m = mover_.get();
  if (!m) {
    m = getComponent<gs::RouteMover>();
    mover_ = m;
  }
  return m;
}

// The bus's body and box, looked up again when another object carries the tag or one has gone.
void DetectPlayerAhead::watchBus(const gs::SceneObject& bus) const {
  if (busObject_.get() == &bus && busBody_ && busBox_) return;
  busObject_ = const_cast<gs::SceneObject*>(&bus);
  busBody_ = bus.getComponent<gs::RigidBody>();
  busBox_ = bus.getComponent<gs::BoxCollider>();
}

bool DetectPlayerAhead::busAhead() const {
  auto* world = gs::PhysicsWorld::get();
  if (!world) return false;
  // Neither the rays nor the path look reach a bus this far away: most frames test nothing.
  const gs::SceneObject* bus = engine().findWithTag("Player");
  if (!bus) return false;
  float away = glm::length(bus->position() - object().position());
  if (away > kPathLook + kBusReach + 3) return false;
  watchBus(*bus);
  if (bodyOnPath(*bus)) return true;
  if (away > kRayLength + kBusReach) return false;
  // A ray that cannot reach the bus's body cannot report it (a hit elsewhere holds nobody).
  gs::RigidBody* body = busBody_.get();
  for (const auto& origin : {center, left, right}) {
    if (!origin) continue;
    if (body && !world->rayMayHit(*body, origin->position(), origin->forward(), kRayLength)) continue;
    gs::RaycastHit hit;
    if (!world->raycast(origin->position(), origin->forward(), kRayLength, hit)) continue;
    gs::SceneObject* hitObject = hit.object ? hit.object : hit.collider;
    if (hitObject && hitObject->compareTag("Player") && onLaneAhead(hit.point)) return true;
  }
  return false;
}

bool DetectPlayerAhead::onLaneAhead(const gs::Vec3& point) const {
  gs::RouteMover* mover = this->mover();
  if (!mover || mover->loopLength() <= 0) return true;
  for (float d = 0; d <= kRayLength + mover->length; d += 1) {
    gs::Vec3 q = mover->pointAt(mover->distance() + d);
    if (std::hypot(q.x - point.x, q.z - point.z) < kLaneReach) return true;
  }
  return false;
}

// The path ahead, a metre at a time from the nose, against the bus's box widened by half a car. A
// bus in line with the lane (in it, or beside it in the next one) is the rays' to see.
bool DetectPlayerAhead::bodyOnPath(const gs::SceneObject& bus) const {
  gs::RouteMover* mover = this->mover();
  gs::BoxCollider* box = busObject_.get() == &bus ? busBox_.get() : bus.getComponent<gs::BoxCollider>();
  if (!mover || !box || mover->loopLength() <= 0) return false;
  gs::Vec3 busForward = bus.forward();
  busForward.y = 0;
  if (glm::length(busForward) < 1e-4f) return false;
  busForward = glm::normalize(busForward);
  gs::Quat toBus = glm::inverse(bus.rotation());
  gs::Vec3 centre = bus.position() + bus.rotation() * box->center;
  float halfX = box->size.x * 0.5f + kLaneReach, halfZ = box->size.z * 0.5f + 0.5f;
  float nose = mover->distance() + mover->length * 0.5f;
  for (float d = 0; d <= kPathLook; d += 1) {
    gs::Vec3 q = toBus * (mover->pointAt(nose + d) - centre);
    if (std::abs(q.x) < halfX && std::abs(q.z) < halfZ)
      return std::abs(glm::dot(mover->directionAt(nose + d), busForward)) < kInLine;
  }
  return false;
}

// Held for as long as the bus stays ahead (not every other frame), and a hold made elsewhere
// (a bay's parking check) is left alone: only this component's own 0 is undone.
void DetectPlayerAhead::update() {
  gs::RouteMover* mover = this->mover();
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
