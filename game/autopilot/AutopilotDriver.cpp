#include "game/autopilot/AutopilotDriver.h"

#include <algorithm>
#include <cmath>

#include "game/content/Geometry2D.h"

namespace autopilot {
namespace {

constexpr float kLookCorners = 90;  // metres of route searched for corners
constexpr float kStandTolerance = 0.35f;
constexpr float kOvershoot = 0.8f;  // past the stop by more than this, the driver backs up
constexpr float kGap = 4;           // metres kept to whatever stands ahead

float cross(gs::Vec2 a, gs::Vec2 b) { return a.x * b.y - a.y * b.x; }
// Turning angle at vertex i (radians) and the radius of the arc a driver makes of it: a corner
// between short pieces is already a curve, a corner between long straights is turned tight.
struct Bend {
  float turn = 0, radius = 1e9f;
};
Bend bendAt(const std::vector<gs::Vec2>& r, size_t i, const Tuning& t) {
  gs::Vec2 a = r[i] - r[i - 1], b = r[i + 1] - r[i];
  float la = glm::length(a), lb = glm::length(b);
  if (la < 1e-3f || lb < 1e-3f) return {};
  float turn = std::abs(std::atan2(cross(a, b), glm::dot(a, b)));
  if (turn < 0.05f) return {};
  float minRadius = t.wheelbase / std::tan(glm::radians(t.maxSteerDeg));
  return {turn, std::max(minRadius * 1.2f, std::min(0.5f * (la + lb), 14.0f) / turn)};
}

float speedForRoute(const View& v, const Tuning& t, const Projection& pr) {
  float limit = t.cruise;
  for (size_t i = static_cast<size_t>(pr.segment) + 1; i + 1 < v.route.size(); ++i) {
    float dist = arcTo(v.route, static_cast<int>(i)) - pr.along;
    if (dist > kLookCorners) break;
    // Slow to the corner's speed by the time the front reaches it.
    float brakeRoom = std::max(0.0f, dist - t.length * 0.5f);
    float vc = std::min(t.cruise, std::sqrt(t.cornerAccel * bendAt(v.route, i, t).radius));
    limit = std::min(limit, std::sqrt(vc * vc + 2 * t.decel * brakeRoom));
  }
  return limit;
}

float speedForStop(float toStop, const Tuning& t) {
  if (toStop <= 0) return 0;
  float brake = std::sqrt(2 * t.decel * 0.7f * toStop);
  return std::min(brake, 0.5f + 0.45f * toStop);  // the last metres at a crawl
}

int steerButton(float wanted, float held) {
  if (std::abs(wanted) < 0.05f) return held > 0.05f ? -1 : (held < -0.05f ? 1 : 0);
  int side = wanted > 0 ? 1 : -1;
  float w = std::abs(wanted), h = held * side;
  if (h < w - 0.05f) return side;  // more lock
  if (h > w + 0.15f) return -side;
  return 0;  // released, the controls ease the lock off
}

}  // namespace

Tuning Tuning::fromBus(float wheelbase, float maxSteerDeg, float length, float maxSpeedKmh, float brakeForce,
                       float mass) {
  Tuning t;
  t.wheelbase = wheelbase;
  t.maxSteerDeg = maxSteerDeg;
  t.length = length;
  // A bus in town: well under its top speed, and never above 50 km/h.
  t.cruise = std::min(maxSpeedKmh / 3.6f * 0.55f, 50 / 3.6f);
  t.decel = std::clamp(0.6f * brakeForce / std::max(mass, 1.0f), 0.8f, 3.0f);
  return t;
}

Projection project(const std::vector<gs::Vec2>& line, gs::Vec2 p) {
  Projection best{0, std::numeric_limits<float>::infinity(), 0};
  float s = 0;
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    gs::Vec2 a = line[i], d = line[i + 1] - a;
    float len = glm::length(d);
    float u = len > 1e-4f ? std::clamp(glm::dot(p - a, d) / (len * len), 0.0f, 1.0f) : 0;
    float off = glm::length(a + d * u - p);
    if (off < best.off) best = {s + u * len, off, static_cast<int>(i)};
    s += len;
  }
  return best;
}

gs::Vec2 pointAt(const std::vector<gs::Vec2>& line, float s) {
  if (line.empty()) return gs::Vec2(0);
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    float len = glm::length(line[i + 1] - line[i]);
    if (s <= len && len > 1e-4f) return line[i] + (line[i + 1] - line[i]) * (std::max(s, 0.0f) / len);
    s -= len;
  }
  return line.back();
}

float arcTo(const std::vector<gs::Vec2>& line, int i) {
  float s = 0;
  for (int k = 0; k < i && k + 1 < static_cast<int>(line.size()); ++k)
    s += glm::length(line[k + 1] - line[k]);
  return s;
}

Command decide(const View& v, const Tuning& t) {
  Command c;
  if (v.route.size() < 2) {
    c.handbrake = std::abs(v.speed) < 0.5f;
    c.brake = !c.handbrake && v.speed > 0;
    return c;
  }
  Projection pr = project(v.route, v.pos);
  bool stopping = v.stopIndex >= 0;
  c.toStop = stopping ? arcTo(v.route, v.stopIndex) - pr.along : std::numeric_limits<float>::infinity();

  // Steering: aim at a point a speed-dependent way along the route.
  float look = std::clamp(5.0f + 0.9f * std::abs(v.speed), 6.0f, 22.0f);
  gs::Vec2 aim = pointAt(v.route, pr.along + look) - v.pos;
  float dist = std::max(glm::length(aim), 1.0f);
  float alpha = std::atan2(glm::dot(aim, rightOf(v.forward)), glm::dot(aim, v.forward));
  float curvature = 2 * std::sin(alpha) / dist;
  float wheel = glm::degrees(std::atan(curvature * t.wheelbase));
  c.wantedSteer = std::clamp(wheel / t.maxSteerDeg, -1.0f, 1.0f);

  // Speed: the road's corners, the stop and whatever stands ahead.
  float wanted = speedForRoute(v, t, pr);
  wanted = std::min(wanted, std::sqrt(t.cornerAccel / std::max(std::abs(curvature), 1e-3f)));
  if (stopping) wanted = std::min(wanted, speedForStop(c.toStop, t));
  wanted = std::min(wanted, std::sqrt(2 * t.decel * std::max(0.0f, v.clearAhead - kGap)));
  c.wantedSpeed = wanted;

  if (stopping && c.toStop < -kOvershoot && v.speed < 0.3f) {
    // Past the bay: back up straight, the brake pedal reverses a standing bus.
    c.brake = true;
    c.wantedSpeed = -1;
    c.steer = steerButton(0, v.steer);
    return c;
  }
  c.steer = v.speed < -0.2f ? steerButton(0, v.steer) : steerButton(c.wantedSteer, v.steer);
  bool atStop = stopping && c.toStop < kStandTolerance;
  if ((atStop || wanted < 0.2f) && std::abs(v.speed) < 0.6f) {
    c.handbrake = true;
    return c;
  }
  if (v.speed < wanted - 0.3f)
    c.accelerate = true;
  else if (v.speed > wanted + 0.4f && v.speed > 0.3f)
    c.brake = true;
  return c;
}

}  // namespace autopilot
