#include "game/autopilot/TurnRound.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "game/content/Geometry2D.h"

namespace autopilot {
namespace {

constexpr float kBehind = -0.34f;   // cos 110°: the way on lies behind the bus
constexpr float kNotAtStop = 40;    // metres to the route's stop beyond which a way behind is a turn
constexpr float kDone = 0.82f;      // cos 35°: near enough the route's way for the lane following
constexpr float kCrawl = 1.6f;      // m/s on a leg
constexpr float kStopDecel = 2.5f;  // m/s² the hand brake stops a crawling bus with, at the least
constexpr float kEaseDecel = 1.0f;  // m/s² the crawl eases off with towards a leg's end
constexpr float kStandRoom =
    0.4f;  // metres beyond its start a corner may swing where the bus stood off the strip
constexpr float kSteerReady = 0.3f;  // the wheel this near its lock before a leg starts
constexpr int kStuckFrames = 120;    // a leg that does not move for this long ends
constexpr int kMostLegs = 14;
constexpr float kSlowest = 0.35f;    // m/s a leg creeps at by the edge
constexpr float kStopMargin = 0.1f;  // metres of room a leg ends with
constexpr float kLookMetres = 8, kLookStep = 0.1f;

// The bus's four corners with its middle at pos.
std::array<gs::Vec2, 4> cornersOf(gs::Vec2 pos, gs::Vec2 forward, float length, float width) {
  gs::Vec2 f = forward * (length * 0.5f), r = rightOf(forward) * (width * 0.5f);
  return {pos + f - r, pos + f + r, pos - f + r, pos - f - r};
}

// Metres right (positive) or left of the strip's centreline.
float sideOf(const Strip& s, gs::Vec2 p) {
  PolylineHit h = nearestOnPolyline(p, s.centre);
  return glm::dot(p - h.point, rightOf(h.heading));
}

}  // namespace

bool TurnRound::needed(const View& v) {
  if (v.route.size() < 2) return false;
  Projection pr = project(v.route, v.pos);
  if (v.stopIndex >= 0 && arcTo(v.route, v.stopIndex) - pr.along < kNotAtStop) return false;
  for (float ahead : {10.0f, 20.0f}) {
    gs::Vec2 to = pointAt(v.route, pr.along + ahead) - v.pos;
    if (glm::length(to) < 4 || glm::dot(glm::normalize(to), v.forward) > kBehind) return false;
  }
  return true;
}

float TurnRound::beyond(gs::Vec2 pos, gs::Vec2 forward) const {
  float most = -1e9f;
  for (gs::Vec2 c : cornersOf(pos, forward, length_, width_)) {
    float side = sideOf(strip_, c);
    most = std::max(most, side > 0 ? side - strip_.right : -side - strip_.left);
  }
  return most;
}

void TurnRound::begin(const View& v, const Tuning& t, float width, Strip strip) {
  if (strip.centre.size() < 2) return;
  strip_ = std::move(strip);
  length_ = t.length;
  wheelbase_ = t.wheelbase;
  maxSteerDeg_ = t.maxSteerDeg;
  width_ = width;
  startBeyond_ = beyond(v.pos, v.forward);
  // Where the bus stands beyond the strip (in a bay), its own corners are the edge there.
  for (gs::Vec2 c : cornersOf(v.pos, v.forward, length_, width_)) {
    float side = sideOf(strip_, c);
    if (side > 0) strip_.right = std::max(strip_.right, side + kStandRoom);
    if (side < 0) strip_.left = std::max(strip_.left, -side + kStandRoom);
  }
  PolylineHit here = nearestOnPolyline(v.pos, strip_.centre);
  wanted_ = headingDir(here.heading);
  if (glm::dot(wanted_, v.forward) > 0) wanted_ = -wanted_;
  // Towards the side with the road's middle (the left when the bus stands on it).
  side_ = glm::dot(here.point - v.pos, rightOf(v.forward)) > 0.5f ? 1 : -1;
  forward_ = true;
  stopping_ = false;
  legs_ = 1;
  stillFrames_ = 0;
  overrun_ = 0;
  active_ = true;
  gaveUp_ = false;
}

Command TurnRound::stop() {
  Command c;
  c.handbrake = true;
  return c;
}

// Where the middle of the bus and its heading would be after `metres` more on this leg's lock (a
// bicycle about the rear axle, the axles an even way from the middle).
TurnRound::Pose TurnRound::ahead(gs::Vec2 pos, gs::Vec2 forward, float metres) const {
  const float lock = glm::radians(maxSteerDeg_) * static_cast<float>(forward_ ? side_ : -side_);
  gs::Vec2 rear = pos - forward * (wheelbase_ * 0.5f);
  const int pieces = 4;
  const float d = (forward_ ? metres : -metres) / pieces;
  for (int i = 0; i < pieces; ++i) {
    rear += forward * d;
    float yaw = d * std::tan(lock) / wheelbase_;
    forward = glm::normalize(gs::Vec2(forward.x * std::cos(yaw) + forward.y * std::sin(yaw),
                                      -forward.x * std::sin(yaw) + forward.y * std::cos(yaw)));
  }
  return {rear + forward * (wheelbase_ * 0.5f), forward};
}

Command TurnRound::step(const View& v) {
  if (!active_) return {};
  overrun_ = std::max(overrun_, beyond(v.pos, v.forward) - std::max(startBeyond_, 0.0f));
  const bool facing = glm::dot(v.forward, wanted_) > kDone;
  const float along = forward_ ? v.speed : -v.speed;  // m/s the leg's way
  if (facing && forward_) {
    active_ = false;  // the lane following takes it on from here
    return {};
  }
  // Room left on this leg: metres before a corner would reach the strip's edge, found along the
  // arc the lock drives.
  float room = 0;
  while (room < kLookMetres) {
    Pose p = ahead(v.pos, v.forward, room + kLookStep);
    if (beyond(p.pos, p.forward) > 0) break;
    room += kLookStep;
  }
  if (!stopping_) {
    float brakeRoom = kStopMargin + std::max(along, 0.0f) * std::max(along, 0.0f) / (2 * kStopDecel);
    bool edge = room < brakeRoom || (forward_ && v.clearAhead < 1.5f);
    stillFrames_ = std::abs(v.speed) < 0.1f ? stillFrames_ + 1 : 0;
    if (edge || facing || stillFrames_ > kStuckFrames) stopping_ = true;
  }
  if (stopping_) {
    if (std::abs(v.speed) > 0.15f) return stop();
    if (facing || ++legs_ > kMostLegs) {
      active_ = false;
      gaveUp_ = !facing;
      return stop();
    }
    forward_ = !forward_;
    stopping_ = false;
    stillFrames_ = 0;
  }
  Command c;
  c.steer = forward_ ? side_ : -side_;
  c.wantedSteer = static_cast<float>(c.steer);
  // Slower as the edge comes near, so the leg ends close to it.
  float crawl = std::clamp(std::sqrt(2 * kEaseDecel * std::max(room - kStopMargin, 0.0f)), kSlowest, kCrawl);
  c.wantedSpeed = forward_ ? crawl : -crawl;
  // The wheel goes over to the leg's lock standing, as a driver turns it before moving off.
  if (std::abs(v.steer - c.wantedSteer) > kSteerReady && std::abs(v.speed) < 0.3f) {
    c.handbrake = true;
    return c;
  }
  if (along < -0.2f || along > crawl + 0.15f) {
    c.handbrake = true;  // rolling the wrong way, or faster than the room left allows
  } else if (along < crawl) {
    c.accelerate = forward_;
    c.brake = !forward_;  // a standing bus reverses on the brake pedal
  }
  return c;
}

}  // namespace autopilot
