#include "platform/movers/route_mover.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <unordered_map>

#include "platform/time/time.h"

namespace gs {

// A car on the road for the gap rule: a route car, or another car (order 0: it never yields).
struct RouteAgent {
  const SceneObject* object;
  float length;
  uint64_t order;
  const RouteMover* mover;
};

namespace {

std::vector<RouteMover*>& registry() {
  static std::vector<RouteMover*> movers;
  return movers;
}

// Bumped whenever a car joins or leaves, so the grid never holds a car that has gone.
uint64_t& registryVersion() {
  static uint64_t version = 0;
  return version;
}

std::vector<TrafficObstacle*>& obstacles() {
  static std::vector<TrafficObstacle*> list;
  return list;
}

using Agent = RouteAgent;

// Route cars by 24 m cell, rebuilt once per frame: each car looks only at the cells round it, so
// the gap rule costs the same per car however many cars the town has.
struct Grid {
  static constexpr float kCell = 24;
  int64_t frame = -1;
  uint64_t version = ~0ull;
  std::unordered_map<int64_t, std::vector<Agent>> cells;
  // The cells that hold cars now: the map keeps every cell a car ever passed through, and
  // emptying all of them each frame cost more than the look-ups.
  std::vector<std::vector<Agent>*> filled;
  static int64_t key(int cx, int cz) { return (static_cast<int64_t>(cx) << 32) ^ static_cast<uint32_t>(cz); }
  static int cellOf(float v) { return static_cast<int>(std::floor(v / kCell)); }
  void rebuild() {
    if (frame == Time::frameCount() && version == registryVersion()) return;
    frame = Time::frameCount();
    version = registryVersion();
    for (auto* v : filled) v->clear();
    filled.clear();
    auto put = [&](const Agent& a) {
      Vec3 p = a.object->position();
      std::vector<Agent>& cell = cells[key(cellOf(p.x), cellOf(p.z))];
      if (cell.empty()) filled.push_back(&cell);
      cell.push_back(a);
    };
    for (const RouteMover* m : registry()) put({&m->object(), m->length, m->order(), m});
    for (const TrafficObstacle* o : obstacles()) put({&o->object(), o->length, 0, nullptr});
  }
};

Grid& grid() {
  static Grid g;
  return g;
}

constexpr float kWidth = 1.9f;  // a car's width, metres

Vec3 flatForward(const SceneObject& o) {
  Vec3 f = o.forward();
  f.y = 0;
  float l = glm::length(f);
  return l > 1e-4f ? f / l : Vec3(0, 0, 1);
}

}  // namespace

void RouteMover::reflect(Reflector<RouteMover>& r) {
  r.field("points", &RouteMover::points)
      .field("speed", &RouteMover::speed)
      .field("startDistance", &RouteMover::startDistance)
      .field("gap", &RouteMover::gap)
      .field("length", &RouteMover::length)
      .field("acceleration", &RouteMover::acceleration)
      .handler("stop", &RouteMover::stop)
      .handler("resume", &RouteMover::resume);
}

const std::vector<RouteMover*>& RouteMover::all() { return registry(); }

void RouteMover::onEnable() {
  static uint64_t enabled = 0;
  order_ = ++enabled;
  registry().push_back(this);
  ++registryVersion();
}

void RouteMover::onDisable() {
  std::erase(registry(), this);
  ++registryVersion();
}

// An engine torn down with its objects does not disable them first.
RouteMover::~RouteMover() { onDisable(); }

void RouteMover::prepare() {
  path_ = LoopPath(points);
  prepared_ = true;
}

void RouteMover::start() {
  prepare();
  float total = path_.length();
  s_ = total > 0 ? std::fmod(std::max(startDistance, 0.0f), total) : 0;
  place();
}

Vec3 RouteMover::pointAt(float d) const {
  return points.empty() ? object().position() : path_.pointAt(d, &segment_);
}

// The chord between the axles: the body swings round a corner instead of snapping to it.
Vec3 RouteMover::directionAt(float d) const {
  Vec3 v = pointAt(d + length * 0.35f) - pointAt(d - length * 0.35f);
  v.y = 0;
  float l = glm::length(v);
  return l > 1e-4f ? v / l : Vec3(0, 0, 1);
}

// As setPosition would place it, with the parent's inverse kept while the parent stands still.
void RouteMover::place() {
  if (points.size() < 2) return;
  SceneObject& o = object();
  if (SceneObject* parent = o.parent()) {
    if (invParent_.get() != parent || parent->poseVersion() != invVersion_) {
      parentInverse_ = glm::inverse(parent->worldMatrix());  // settles the parent's pose version
      invParent_ = parent;
      invVersion_ = parent->poseVersion();
    }
    o.setLocalPosition(Vec3(parentInverse_ * Vec4(pointAt(s_), 1)));
  } else {
    o.setPosition(pointAt(s_));
  }
  Vec3 dir = directionAt(s_);
  object().setRotation(glm::quatLookAt(-dir, kUp));
}

// Whether `other` stands in this car's lane ahead (or beside it, when it has the right of way).
bool RouteMover::blocks(const SceneObject& other, float otherLength, uint64_t otherOrder,
                        float& along) const {
  Vec3 rel = other.position() - object().position();
  rel.y = 0;
  Vec3 fwd = flatForward(object());
  along = glm::dot(rel, fwd);
  Vec3 right{-fwd.z, 0, fwd.x};
  float lateral = std::abs(glm::dot(rel, right));
  // How far the other car reaches across this one's lane: its length when it crosses.
  Vec3 of = flatForward(other);
  float across = 0.5f * (otherLength * std::abs(glm::dot(of, right)) + kWidth * std::abs(glm::dot(of, fwd)));
  if (lateral > kWidth * 0.5f + across + 0.2f) return false;
  float reach = length + gap + std::max(current_, 1.0f) * 1.2f;
  if (along > 0.3f) return along < reach;
  // Side by side where lanes merge: the car that started later waits.
  return along > -length && otherOrder < order_;
}

float RouteMover::clearAhead() const {
  Grid& g = grid();
  float best = 1e9f;
  Vec3 p = object().position();
  int cx = Grid::cellOf(p.x), cz = Grid::cellOf(p.z);
  if (cx != nearX_ || cz != nearZ_ || g.cells.size() != nearCells_) {
    nearX_ = cx;
    nearZ_ = cz;
    nearCells_ = g.cells.size();
    size_t i = 0;
    for (int dx = -1; dx <= 1; ++dx)
      for (int dz = -1; dz <= 1; ++dz) {
        auto it = g.cells.find(Grid::key(cx + dx, cz + dz));
        near_[i++] = it == g.cells.end() ? nullptr : &it->second;
      }
  }
  for (const std::vector<Agent>* cell : near_)
    if (cell) {
      for (const Agent& o : *cell) {
        float along = 0, back = 0;
        if (o.mover == this || !blocks(*o.object, o.length, o.order, along)) continue;
        // Two route cars in each other's way (a crossing): the one that started first goes.
        if (o.mover && o.order > order_ && o.mover->blocks(object(), length, order_, back)) continue;
        best = std::min(best, std::max(along, 0.0f));
      }
    }
  return best;
}

void RouteMover::update() {
  if (points.size() < 2) return;
  if (!prepared_) start();
  float dt = Time::deltaTime();
  float want = moving_ ? std::max(speed, 0.0f) : 0;
  if (want > 0) {
    grid().rebuild();
    float free = clearAhead() - length - gap;
    // Closes up smoothly, and stands still once the gap is as good as kept.
    want = free < 0.25f ? 0.0f : std::min(want, free * 1.5f);
  }
  current_ = want < current_ ? want : std::min(want, current_ + acceleration * dt);
  if (current_ <= 0 || dt <= 0) return;
  s_ = std::fmod(s_ + current_ * dt, path_.length());
  place();
}

GS_REGISTER(RouteMover)
GS_REGISTER(TrafficObstacle)

void TrafficObstacle::reflect(Reflector<TrafficObstacle>& r) { r.field("length", &TrafficObstacle::length); }
void TrafficObstacle::onEnable() {
  obstacles().push_back(this);
  ++registryVersion();
}
void TrafficObstacle::onDisable() {
  std::erase(obstacles(), this);
  ++registryVersion();
}
TrafficObstacle::~TrafficObstacle() { onDisable(); }

}  // namespace gs
