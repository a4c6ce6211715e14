#include "game/world/TownBuilderColliders.h"

#include <cmath>

#include "game/content/Geometry2D.h"
#include "game/world/TownBuilderParts.h"
#include "platform/physics/collider.h"

namespace townbuild {
namespace {

// A trunk or a post gives a little before it stops a bus (N/m, N·s/m): a knock over a few steps,
// not a wall that kills the speed in one.
constexpr float kTrunkStiffness = 1.5e6f, kTrunkDamping = 4e4f;
constexpr float kPostStiffness = 8e5f, kPostDamping = 2e4f;
// A hedge's twigs and a fence's boards give before its stems or posts stop the bus; a wall, and
// the gate hung between its piers, are as hard as a house.
constexpr float kHedgeStiffness = 1.5e6f, kHedgeDamping = 4e4f;
constexpr float kKerbWidth = 0.3f;
constexpr float kGroundY = 0;  // the town's streets lie at 0
// Kerbs stop short of junctions and leave the places a bus leaves the road open.
constexpr float kJunctionClear = 14;
constexpr float kFuelClear = 32, kCheckpostClear = 24, kLayByClear = 12, kBayClear = 12;

struct Trunk {
  const char* kind;
  float radius;
};
const Trunk kTrunks[] = {{"oak", 0.35f}, {"pine", 0.25f}, {"poplar", 0.2f}};

float trunkRadius(const std::string& kind) {
  for (const Trunk& t : kTrunks)
    if (kind == t.kind) return t.radius;
  return 0.25f;
}

struct Post {
  const char* kind;
  float radius, height;
};
const Post kPosts[] = {{"lamp", 0.12f, 5.0f}, {"flag", 0.08f, 7.0f}, {"sign", 0.08f, 2.6f}};

const Post* postOf(const std::string& kind) {
  for (const Post& p : kPosts)
    if (kind == p.kind || kind.rfind(std::string(p.kind) + "-", 0) == 0) return &p;
  return nullptr;
}

SceneObject* upright(gs::Engine& engine, SceneObject* parent, const std::string& name, Vec2 at, float radius,
                     float height, float stiffness, float damping) {
  auto* o = engine.createObject(name, parent);
  o->setPosition(ground(at, kGroundY + height * 0.5f));
  auto* c = o->addComponent<gs::CapsuleCollider>();
  c->radius = radius;
  c->height = height;
  c->contactStiffness = stiffness;
  c->contactDamping = damping;
  return o;
}

// A compound wall, a gate, a fence or a hedge: the box it is drawn as, one per straight piece,
// standing on the ground.
void plotEdge(gs::Engine& engine, SceneObject* parent, const Furniture& f) {
  struct Edge {
    const char *kind, *name;
    bool gives;
  };
  static const Edge kEdges[] = {
      {"wall", "Wall", false}, {"gate", "Gate", false}, {"fence", "Fence", true}, {"hedge", "Hedge", true}};
  const Edge* e = &kEdges[0];
  for (const Edge& k : kEdges)
    if (f.kind == k.kind) e = &k;
  const Vec3 size = furnitureSize(f);
  auto* o = staticBox(engine, parent, e->name, ground(f.pos, kGroundY + size.y * 0.5f), size, f.heading);
  if (!e->gives) return;
  auto* box = o->getComponent<gs::BoxCollider>();
  box->contactStiffness = kHedgeStiffness;
  box->contactDamping = kHedgeDamping;
}

// Where a bus leaves the road to stop or turn in: bays, fuel stations, checkposts, lay-bys, bridges.
bool busWorksAt(const TownData& town, Vec2 p) {
  for (const auto& s : town.busStops)
    if (glm::length(p - s.pos) < s.bay.length * 0.5f + kBayClear) return true;
  for (const auto& f : town.fuelStations)
    if (glm::length(p - Vec2(f.pump.pos.x, f.pump.pos.z)) < kFuelClear) return true;
  for (const auto& c : town.checkposts)
    if (glm::length(p - Vec2(c.volume.pos.x, c.volume.pos.z)) < kCheckpostClear) return true;
  for (const auto& c : town.parkedCars)
    if (glm::length(p - c.pos) < kLayByClear) return true;
  for (const auto& b : town.bridges) {
    Vec2 mid = (b.from + b.to) * 0.5f;
    if (glm::length(p - mid) < glm::length(b.to - b.from) * 0.5f + 10) return true;
  }
  return false;
}

// Where the kerb must leave the road's edge open: junctions too.
bool kerbClearAt(const TownData& town, Vec2 p) {
  for (const auto& n : town.nodes)
    if (glm::length(p - n.pos) < kJunctionClear) return true;
  return busWorksAt(town, p);
}

// Both edges of a road, a box per stretch of a segment that is not left open.
int kerbsOf(gs::Engine& engine, SceneObject* parent, const TownData& town, const Road& r) {
  int made = 0;
  const float step = 4;
  for (size_t i = 0; i + 1 < r.points.size(); ++i) {
    Vec2 a = r.points[i], b = r.points[i + 1];
    float len = glm::length(b - a);
    if (len < 1e-3f) continue;
    Vec2 dir = (b - a) / len, side(dir.y, -dir.x);
    float heading = glm::degrees(std::atan2(dir.x, dir.y));
    for (float s = 0; s < len; s += step) {
      float piece = std::min(step, len - s);
      Vec2 mid = a + dir * (s + piece * 0.5f);
      for (float sign : {-1.0f, 1.0f}) {
        Vec2 at = mid + side * sign * (r.width() * 0.5f + kKerbWidth * 0.5f);
        if (kerbClearAt(town, at)) continue;
        staticBox(engine, parent, "Kerb", ground(at, kGroundY + r.kerbHeight * 0.5f),
                  {kKerbWidth, r.kerbHeight, piece}, heading);
        ++made;
      }
    }
  }
  return made;
}

}  // namespace

StreetColliderCounts buildStreetColliders(gs::Engine& engine, const TownData& town) {
  StreetColliderCounts n;
  auto* root = engine.createObject("StreetColliders");
  for (const auto& t : town.trees) {
    upright(engine, root, "Trunk", t.pos, trunkRadius(t.kind), t.height * 0.6f, kTrunkStiffness,
            kTrunkDamping);
    ++n.trunks;
  }
  for (const auto& f : town.furniture) {
    // Posts where buses manoeuvre stay drawn but give way, so no bus is pinned on one there.
    if (const Post* p = postOf(f.kind); p && !busWorksAt(town, f.pos)) {
      upright(engine, root, "Post", f.pos, p->radius, p->height, kPostStiffness, kPostDamping);
      ++n.posts;
    } else if (f.kind == "sandbags") {
      staticBox(engine, root, "Sandbags", ground(f.pos, kGroundY + 0.4f), {2.0f, 0.8f, 0.9f}, f.heading);
      ++n.blocks;
    } else if (closesPlot(f)) {
      plotEdge(engine, root, f);
      ++n.walls;
    }
  }
  for (const auto& r : town.roads) n.kerbs += kerbsOf(engine, root, town, r);
  return n;
}

}  // namespace townbuild
