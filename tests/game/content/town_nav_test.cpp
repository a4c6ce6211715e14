// The navigation mesh baked from the shipped town: routes between bus stops follow the roads.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "game/content/GameContent.h"
#include "game/content/Geometry2D.h"
#include "game/content/RoadGraph.h"
#include "game/content/TownNavGeometry.h"
#include "tests/scratch_dir.h"

namespace {

// Members are initialised in the order they are declared, and that order matters: input is made
// from content, and cacheDir comes from scratch. The scratch folder is held here so that it lasts
// as long as the mesh.
struct BakedTown {
  GameContent content = loadContent();
  gs::NavInput input = makeTownNavInput(content.town);
  gs::test::ScratchDir scratch{"town-nav"};
  std::string cacheDir = scratch.path();
  gs::NavMesh nav;
  gs::NavBakeReport report;
  BakedTown() {
    // Clears the folder so that the bake cannot be answered from a cache; BakesEveryArea checks
    // this through fromCache.
    std::filesystem::remove_all(cacheDir);
    report = nav.buildCached(input, cacheDir);
  }
};

// Baked on the first call and shared by the tests below, whichever of them runs first.
BakedTown& town() {
  static BakedTown t;
  return t;
}

// A mask with one bit per area number: area 2 would give 4. Only the walkable bit is set, so the
// searches leave other areas out.
const int kWalkable = 1 << gs::NavMesh::areaFromName("Walkable");

// Adds up the legs between neighbouring points; an empty path or a single point gives 0.
float length(const std::vector<gs::Vec3>& pts) {
  float len = 0;
  for (size_t i = 1; i < pts.size(); ++i) len += glm::distance(pts[i - 1], pts[i]);
  return len;
}

TEST(TownNav, BakesEveryArea) {
  ASSERT_TRUE(town().report.ok) << town().report.error;
  EXPECT_FALSE(town().report.fromCache);
  EXPECT_GT(town().nav.tileCount(), 100);
  bool has[3] = {};
  // The area's value is the index, so the input may hold only the values 0 to 2, and each must
  // occur.
  for (gs::NavArea a : town().input.areas) has[static_cast<int>(a)] = true;
  EXPECT_TRUE(has[0] && has[1] && has[2]);
}

TEST(TownNav, RouteBetweenTwoBusStopsFollowsTheRoads) {
  const TownData& t = town().content.town;
  const BusStop& a = t.busStops.front();
  const BusStop& b = t.busStops.back();
  bool complete = false;
  // Bus stops are 2D points whose y is the world's z, so they are put on the ground at height 0.
  auto route = town().nav.findPath({a.pos.x, 0, a.pos.y}, {b.pos.x, 0, b.pos.y}, kWalkable, &complete);
  ASSERT_TRUE(complete);
  ASSERT_GE(route.size(), 3u);
  EXPECT_LT(glm::distance(gs::Vec2(route.back().x, route.back().z), b.pos), 1.0f);
  RoadGraph graph(t);
  float byRoad = graph.routeMetres(graph.onRoad(a.road, a.pos), graph.onRoad(b.road, b.pos));
  EXPECT_GT(length(route), glm::distance(a.pos, b.pos));
  // Allows a tenth more than the way by road plus 50 m: for 1000 m by road, the path must stay
  // under 1150 m.
  EXPECT_LT(length(route), byRoad * 1.1f + 50.0f);
  // Every corner lies on a road or in a bay, never across a block.
  for (auto& c : route) {
    auto hit = graph.nearestRoad({c.x, c.z});
    // Half the road, a bay's width and 2 m to spare: an 8 m road with a 4 m bay allows 10 m from
    // the centre line.
    EXPECT_LT(hit.distance, t.roads[hit.road].width() * 0.5f + t.busStops.front().bay.width + 2.0f)
        << "corner at " << c.x << ", " << c.z;
  }
}

TEST(TownNav, EveryLevelHasARouteLineToBothBays) {
  const GameContent& c = town().content;
  for (const LevelData& l : c.levels.levels) {
    const BusStop& first = c.town.busStops[l.firstBay];
    const BusStop& second = c.town.busStops[l.secondBay];
    bool toFirst = false, toSecond = false;
    town().nav.findPath(l.start.pos, {first.pos.x, 0, first.pos.y}, kWalkable, &toFirst);
    // The second leg starts at the first bay itself, so it is judged separately from the first.
    town().nav.findPath({first.pos.x, 0, first.pos.y}, {second.pos.x, 0, second.pos.y}, kWalkable, &toSecond);
    EXPECT_TRUE(toFirst && toSecond) << "level " << l.index;
  }
}

// Calling town() bakes the mesh and fills the folder if no earlier test did, so this also holds
// when run alone.
TEST(TownNav, SecondLoadComesFromTheCache) {
  gs::NavMesh again;
  auto r = again.buildCached(town().input, town().cacheDir);
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(r.fromCache);
  EXPECT_EQ(again.polygonCount(), town().nav.polygonCount());
}

}  // namespace
