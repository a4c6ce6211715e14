#include "game/mission/DriveScorer.h"

#include <algorithm>
#include <cmath>

#include "game/content/Geometry2D.h"
#include "game/mission/BusWorking.h"
#include "game/play/TimeerScript.h"
#include "platform/core/log.h"
#include "platform/physics/rigid_body.h"

GS_REGISTER(DriveScorer)

void DriveScorer::reflect(gs::Reflector<DriveScorer>& r) { (void)r; }

namespace {
// Near a junction the lanes cross; what side the bus is on says nothing there.
constexpr float kJunctionMetres = 16;
constexpr float kWrongSideMetres = 0.6f;  // the body's centre this far left of the centreline
constexpr float kLaneSpeed = 2.0f;        // m/s: slower is manoeuvring, not driving on the wrong side
constexpr float kContactSpeed = 1.0f;     // m/s of closing speed: a touch below that is no contact
constexpr double kSameContact = 3.0;      // seconds: touching the same thing again is the same contact

gs::Vec2 flat(const gs::Vec3& v) { return {v.x, v.z}; }

// The light group holding a stop line: child 0 is its red lamp.
bool redLit(const gs::SceneObject& stopLine) {
  const gs::SceneObject* group = stopLine.parent();
  const gs::SceneObject* red = group ? group->child(0) : nullptr;
  return red && red->activeSelf();
}
}  // namespace

void DriveScorer::setRoads(const TownData& town) {
  roads.clear();
  for (const Road& r : town.roads)
    if (r.lanes >= 2 && r.points.size() >= 2) roads.push_back({r.points, r.width() * 0.5f, r.length()});
}

void DriveScorer::onEnable() {
  hasLast_ = false;
  work_ = getComponent<BusWorking>();
}

bool DriveScorer::passengersAboard() const {
  const gs::SceneObject* seats = work_ ? work_->passengers.get() : nullptr;
  if (!seats) return false;
  for (const gs::SceneObject* p : seats->children())
    if (p->compareTag("inbuspassenger")) return true;
  return false;
}

void DriveScorer::excursion(float value, float limit, bool& over, int& count) {
  if (!over && value > limit) {
    over = true;
    ++count;
  } else if (over && value < 0.7f * limit) {
    over = false;
  }
}

// The body's velocity before a step is the last step's result, as the impact sound reads it.
void DriveScorer::feel(const gs::Vec3& v, float dt) {
  const ScoreWeights& w = kScoreWeights;
  DriveTally& t = DrivingScore::attempt();
  gs::Vec3 dv = v - lastVelocity_;
  lastVelocity_ = v;
  const bool aboard = passengersAboard();
  if (gs::Time::time() < settledAt_ || !aboard) {
    push_ = lastPush_ = gs::Vec3(0);
    jerk_ = 0;
    braking_ = turning_ = jerking_ = bumping_ = false;
    return;
  }
  gs::Vec3 dvHalfUp{dv.x, dv.y * 0.5f, dv.z};
  excursion(glm::length(dvHalfUp), w.bumpLimit, bumping_, t.bumps);
  gs::Vec3 a = dv / dt;
  a.y = 0;
  push_ += (a - push_) * (dt / (w.pushSeconds + dt));
  jerk_ += (glm::length(push_ - lastPush_) / dt - jerk_) * (dt / (w.jerkSeconds + dt));
  lastPush_ = push_;
  gs::Vec3 fwd = object().forward(), side = object().right();
  fwd.y = side.y = 0;
  float along = glm::dot(push_, glm::length(fwd) > 1e-4f ? glm::normalize(fwd) : fwd);
  float across = std::abs(glm::dot(push_, glm::length(side) > 1e-4f ? glm::normalize(side) : side));
  float speed = glm::dot(v, fwd);
  // Slowing down: the push against the way the bus goes.
  float slowing = speed >= 0 ? -along : along;
  excursion(slowing, w.brakeLimit, braking_, t.harshBrakes);
  excursion(across, w.turnLimit, turning_, t.harshTurns);
  excursion(jerk_, w.jerkLimit, jerking_, t.jerks);
}

void DriveScorer::checkLane(const gs::Vec3& pos, const gs::Vec3& forward) {
  if (++laneStep_ < kLaneEvery) return;
  laneStep_ = 0;
  gs::Vec2 p = flat(pos), fwd = flat(forward);
  const Lane* lane = nullptr;
  PolylineHit best;
  for (const Lane& r : roads) {
    PolylineHit hit = nearestOnPolyline(p, r.points);
    if (hit.segment >= 0 && hit.distance < best.distance) best = hit, lane = &r;
  }
  if (!lane || best.distance > lane->halfWidth) return;
  if (best.along < kJunctionMetres || best.along > lane->length - kJunctionMetres) return;
  gs::Vec2 dir = headingDir(best.heading);
  if (glm::dot(dir, fwd) < 0) dir = -dir;
  gs::Vec2 right{dir.y, -dir.x};
  if (glm::dot(p - best.point, right) < -kWrongSideMetres)
    DrivingScore::attempt().wrongSideSeconds += gs::Time::fixedDeltaTime() * kLaneEvery;
}

void DriveScorer::physicsStep() {
  DriveTally& t = DrivingScore::attempt();
  t.observed = true;
  if (work_ && work_->time) t.fuelPercent = work_->time->percentage();
  auto* body = getComponent<gs::RigidBody>();
  // Held at a bay the body stops dead in one step: the game's doing, not the driver's.
  if (!body || !body->inWorld() || body->isKinematic || body->freezePositionX) {
    hasLast_ = false;
    return;
  }
  gs::Vec3 v = body->velocity();
  if (!hasLast_) {
    hasLast_ = true;
    lastVelocity_ = v;
    settledAt_ = gs::Time::time() + kSettleSeconds;
    return;
  }
  feel(v, gs::Time::fixedDeltaTime());
  if (glm::dot(v, object().forward()) > kLaneSpeed) checkLane(object().position(), object().forward());
}

// Stop lines are trigger boxes facing the way into the junction.
void DriveScorer::onTriggerEnter(gs::SceneObject& other) {
  if (!other.compareTag("sigstop") || !redLit(other)) return;
  if (glm::dot(object().forward(), other.forward()) < 0.5f) return;  // crossing it, not entering by it
  ++DrivingScore::attempt().redSignals;
  gs::logLine("red light passed at " + other.parent()->path());
}

// One scrape along a wall is one contact: the same thing touched again soon after is the same one.
void DriveScorer::onCollisionEnter(const gs::Collision& c) {
  if (!c.other || glm::length(c.relativeVelocity) < kContactSpeed) return;
  const double now = gs::Time::time();
  if (c.other == lastContact_.get() && now < lastContactAt_ + kSameContact) {
    lastContactAt_ = now;
    return;
  }
  lastContact_ = c.other;
  lastContactAt_ = now;
  ++DrivingScore::attempt().contacts;
  gs::logLine("bus touched " + c.other->path());
}
