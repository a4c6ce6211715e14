#include "game/world/WorldEdge.h"

#include <algorithm>
#include <cmath>

#include "game/content/Geometry2D.h"
#include "game/world/TownBuilderParts.h"
#include "platform/physics/rigid_body.h"
#include "platform/vehicle/vehicle_physics.h"

GS_REGISTER(WorldEdge)

void WorldEdge::reflect(gs::Reflector<WorldEdge>& r) { r.field("lowest", &WorldEdge::lowest); }

namespace {
// The ground reaches 160 m past the town's bounds; the bank stands inside its rim.
constexpr float kBankFrom = 130;   // metres past the bounds where the bank's foot begins
constexpr float kBankDepth = 24;   // its width, foot to back
constexpr float kBankHeight = 7;   // metres
constexpr float kWallHeight = 40;  // the solid wall inside it, high enough for any jump
constexpr float kBankPiece = 160;  // metres of bank drawn as one piece
const gs::Vec4 kEarth{0.45f, 0.40f, 0.27f, 1};
const gs::Vec4 kBankGrass{0.33f, 0.43f, 0.22f, 1};
}  // namespace

bool WorldEdge::outside(const gs::Vec3& p) const {
  return p.y < lowest || p.x < boundsMin.x || p.x > boundsMax.x || p.z < boundsMin.y || p.z > boundsMax.y;
}

gs::Vec3 WorldEdge::rescuePoint(const gs::Vec3& p, float* headingDeg) const {
  PolylineHit best;
  const Lane* lane = nullptr;
  for (const Lane& road : roads) {
    PolylineHit hit = nearestOnPolyline({p.x, p.z}, road.points);
    if (hit.segment >= 0 && hit.distance < best.distance) best = hit, lane = &road;
  }
  if (!lane) return {0, 1, 0};
  if (headingDeg) *headingDeg = best.heading;
  gs::Vec2 at = best.point + rightOf(best.heading) * lane->offset;
  return {at.x, 1, at.y};
}

void WorldEdge::physicsStep() {
  gs::SceneObject* bus = engine().findWithTag("Player");
  if (!bus || !outside(bus->position())) return;
  float heading = 0;
  gs::Vec3 to = rescuePoint(bus->position(), &heading);
  gs::warnf("the bus left the world at ", bus->position().x, ",", bus->position().y, ",", bus->position().z,
            "; put back on the nearest road");
  bus->setPose(to, townbuild::yaw(heading));
  if (auto* rb = bus->getComponent<gs::RigidBody>()) {
    rb->setVelocity(gs::Vec3(0));
    rb->setAngularVelocity(gs::Vec3(0));
  }
  if (auto* v = bus->getComponent<gs::VehiclePhysics>()) v->reset();  // down onto the road, at rest
  ++rescued;
}

namespace townbuild {

void buildWorldEdge(gs::Engine& engine, const TownData& town) {
  auto* edge = engine.createObject("Edge", engine.find("Town"));
  auto* watch = edge->addComponent<WorldEdge>();
  for (const Road& r : town.roads) watch->roads.push_back({r.points, r.lanes >= 2 ? r.laneWidth * 0.5f : 0});
  Vec2 lo = town.boundsMin - Vec2(kBankFrom), hi = town.boundsMax + Vec2(kBankFrom);
  watch->boundsMin = lo - Vec2(kBankDepth);  // past the bank: only a bus that got through it
  watch->boundsMax = hi + Vec2(kBankDepth);
  // Four sides, each a bank of two steps (earth, then a grassed crown) around a wall in its back.
  MeshBatch batch(kBankPiece);
  Vec2 size = hi - lo, mid = (lo + hi) * 0.5f;
  struct Side {
    Vec2 centre;
    float length, heading;  // heading: the side runs along x (90) or along z (0)
  };
  float d = kBankDepth * 0.5f, len = size.x + 2 * kBankDepth;
  const Side sides[] = {{{mid.x, lo.y - d}, len, 90},
                        {{mid.x, hi.y + d}, len, 90},
                        {{lo.x - d, mid.y}, size.y, 0},
                        {{hi.x + d, mid.y}, size.y, 0}};
  int n = 0;
  for (const Side& s : sides) {
    // In pieces, each in its own cell, so that the renderer leaves out those out of view.
    const int pieces = std::max(1, static_cast<int>(std::ceil(s.length / kBankPiece)));
    const float piece = s.length / static_cast<float>(pieces);
    const Vec2 along = s.heading == 0 ? Vec2(0, 1) : Vec2(1, 0);
    for (int i = 0; i < pieces; ++i) {
      const Vec2 c = s.centre + along * ((static_cast<float>(i) + 0.5f) * piece - s.length * 0.5f);
      batch.box(ground(c, kBankHeight * 0.3f), {kBankDepth, kBankHeight * 0.6f, piece}, s.heading, kEarth);
      batch.box(ground(c, kBankHeight * 0.8f), {kBankDepth * 0.6f, kBankHeight * 0.4f, piece}, s.heading,
                kBankGrass);
    }
    staticBox(engine, edge, "Wall" + std::to_string(n++), ground(s.centre, kWallHeight * 0.5f - 2),
              {kBankDepth, kWallHeight, s.length}, s.heading);
  }
  batch.emit(engine, edge);
}

}  // namespace townbuild
