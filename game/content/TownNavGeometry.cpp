/*
 * Turns the town's roads, lay-bys and surfaces into flat polygons tagged with a navigation area,
 * then bakes them into one mesh shared by the whole process. Three helpers append to the same
 * input in turn, and a hash of that input decides whether the stored mesh can be reused. The bake
 * can run on a helper thread, and the store has no lock, so reading or clearing it must wait until
 * that bake has finished.
 */
#include "game/content/TownNavGeometry.h"

#include <cmath>
#include <memory>

#include "game/content/Geometry2D.h"
#include "platform/core/log.h"
#include "platform/physics/bvh_cache.h"

namespace {

using gs::NavArea;
using gs::Vec2;
using gs::Vec3;

Vec3 at(const Vec2& p, float y) { return {p.x, y, p.y}; }

// A strip beside segment a->b from `inner` to `outer` metres right of it (negative: left).
void strip(gs::NavInput& in, const Vec2& a, const Vec2& b, float inner, float outer, float y, NavArea area) {
  Vec2 r = rightOf(headingOf(a, b));
  in.addPolygon({at(a + r * inner, y), at(b + r * inner, y), at(b + r * outer, y), at(a + r * outer, y)},
                area);
}

// A twelve-sided polygon with its corners on the circle, so its flats lie slightly inside: for a
// radius of 3.5 m they come to about 3.38 m.
void disc(gs::NavInput& in, const Vec2& c, float radius, float y, NavArea area) {
  std::vector<Vec3> pts;
  for (int i = 0; i < 12; ++i) {
    float t = i * 6.2831853f / 12;
    pts.push_back(at(c + Vec2(std::cos(t), std::sin(t)) * radius, y));
  }
  in.addPolygon(pts, area);
}

void rect(gs::NavInput& in, const Vec2& c, const Vec2& size, float heading, float y, NavArea area) {
  Rect2 r = rectCorners(c, size, heading);
  in.addPolygon({at(r[0], y), at(r[1], y), at(r[2], y), at(r[3], y)}, area);
}

void roads(gs::NavInput& in, const TownData& town) {
  for (const Road& road : town.roads) {
    // With two 3.5 m lanes and a 3 m pavement, hw is 3.5: the road reaches 3.5 m from the
    // centreline, the kerb strip 4.0 m and the pavement 6.5 m. The kerb strip is therefore taken
    // out of the pavement's width.
    float hw = road.width() * 0.5f, kerb = road.kerbHeight;
    for (size_t i = 0; i + 1 < road.points.size(); ++i) {
      const Vec2 &a = road.points[i], &b = road.points[i + 1];
      strip(in, a, b, -hw, hw, 0, NavArea::Walkable);
      for (float side : {1.0f, -1.0f}) {
        strip(in, a, b, side * hw, side * (hw + kKerbStrip), kerb, NavArea::Jump);
        strip(in, a, b, side * (hw + kKerbStrip), side * (hw + road.pavementWidth), kerb, NavArea::Walkable);
      }
    }
    // Bends and ends get a round joint so consecutive segments leave no gap.
    for (const Vec2& p : road.points) disc(in, p, hw, 0, NavArea::Walkable);
  }
  for (const Intersection& x : town.intersections)
    if (const RoadNode* n = town.node(x.node)) disc(in, n->pos, 6.0f, 0, NavArea::Walkable);
}

// Bays and pump lay-bys reach back over the kerb to the road edge so a bus drives straight in.
void layBys(gs::NavInput& in, const TownData& town) {
  for (const BusStop& s : town.busStops) {
    const Road* road = town.road(s.road);
    // Starting 0.3 m inside the road edge makes the bay overlap the road surface instead of merely
    // touching it.
    float inner = road ? road->width() * 0.5f - 0.3f : 0.0f;
    PolylineHit hit = road ? nearestOnPolyline(s.pos, road->points) : PolylineHit{};
    float reach = road ? hit.distance + s.bay.width * 0.5f - inner : s.bay.width;
    // Keeps the bay's far edge in place and stretches only the road side. A 4 m wide bay centred
    // 5.5 m from the centreline of a 7 m road gets inner 3.2 and reach 4.3, so the centre shifts
    // 0.15 m towards the road.
    Vec2 centre = s.pos + rightOf(s.heading) * (s.bay.width * 0.5f - reach * 0.5f);
    rect(in, centre, {reach, s.bay.length + 6.0f}, s.heading, 0, NavArea::Walkable);
  }
  for (const FuelStation& f : town.fuelStations)
    rect(in, {f.pump.pos.x, f.pump.pos.z}, {f.pump.size.x + 4.0f, f.pump.size.z + 8.0f}, f.heading, 0,
         NavArea::Walkable);
}

void surfaces(gs::NavInput& in, const TownData& town) {
  for (const Pavement& p : town.pavements) {
    std::vector<Vec3> pts;
    for (const Vec2& q : p.polygon) pts.push_back(at(q, p.height));
    in.addPolygon(pts, NavArea::Walkable);
  }
  for (const Bridge& b : town.bridges) {
    Vec2 r = rightOf(headingOf(b.from, b.to)) * (b.width * 0.5f);
    in.addPolygon(
        {at(b.from - r, b.deckY), at(b.to - r, b.deckY), at(b.to + r, b.deckY), at(b.from + r, b.deckY)},
        NavArea::Walkable);
  }
  for (const Building& b : town.buildings) rect(in, b.pos, b.size, b.heading, b.height, NavArea::NotWalkable);
  // Rivers are cut out leg by leg along their centreline; a body of any other kind is taken as one
  // outline.
  for (const WaterBody& w : town.water) {
    if (w.kind == "river") {
      for (size_t i = 0; i + 1 < w.points.size(); ++i)
        strip(in, w.points[i], w.points[i + 1], -w.width * 0.5f, w.width * 0.5f, w.surfaceY,
              NavArea::NotWalkable);
    } else {
      std::vector<Vec3> pts;
      for (const Vec2& q : w.points) pts.push_back(at(q, w.surfaceY));
      in.addPolygon(pts, NavArea::NotWalkable);
    }
  }
}

}  // namespace

gs::NavInput makeTownNavInput(const TownData& town) {
  gs::NavInput in;
  roads(in, town);
  layBys(in, town);
  surfaces(in, town);
  return in;
}

namespace {

struct NavCache {
  std::unique_ptr<gs::NavMesh> mesh;
  uint64_t hash = 0;
};

NavCache& navCache() {
  static NavCache cache;
  return cache;
}

}  // namespace

void bakeTownNavMesh(const TownData& town, const std::string& dataDir) {
  gs::NavInput input = makeTownNavInput(town);
  uint64_t hash = gs::NavMesh::inputHash(input, {});
  auto& cache = navCache();
  // The hash alone is not enough: a mesh that isn't ready is baked again even for the same town.
  if (cache.mesh && cache.hash == hash && cache.mesh->ready()) return;
  // Destroys the previous mesh, so pointers taken earlier from townNavMesh() end here.
  cache.mesh = std::make_unique<gs::NavMesh>();
  cache.hash = hash;
  gs::NavBakeReport report =
      dataDir.empty() ? cache.mesh->build(input) : cache.mesh->buildCached(input, dataDir);
  if (!report.ok) gs::warnf("navigation mesh not baked: ", report.error);
}

// The directory is copied into the task but the town is only referenced. The async policy forces a
// separate thread; a deferred task would not start until someone waited.
TownNavBake::TownNavBake(const TownData& town, const std::string& dataDir)
    : done_(std::async(std::launch::async, [&town, dataDir] { bakeTownNavMesh(town, dataDir); })) {}

TownNavBake::~TownNavBake() {
  if (done_.valid()) done_.wait();
}

// get() leaves the future invalid, so a second call does nothing and the destructor has nothing
// left to wait for.
void TownNavBake::finish() {
  if (done_.valid()) done_.get();
}

gs::NavMesh* townNavMesh() { return navCache().mesh.get(); }

void forgetTownCaches() {
  navCache() = NavCache{};
  gs::forgetBvhs();
}
