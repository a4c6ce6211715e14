// The shipped content: it validates clean and has what the town and the career promise.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "game/content/GameContent.h"
#include "game/content/RoadGraph.h"

namespace {

// Loaded on the first call and then shared by the tests of this process, so it is handed out
// const: a change made by one test would show in the next.
const GameContent& content() {
  static GameContent c = loadContent();
  return c;
}

// Asks twice. The validator's own list turns each problem into a failure of its own, then
// loadValidContent, which throws ContentError on invalid content, must accept the same content
// with its default arguments.
TEST(ShippedContent, ValidatesClean) {
  auto problems = validateContent(content().town, content().levels, content().buses);
  for (auto& p : problems) ADD_FAILURE() << p;
  EXPECT_NO_THROW(loadValidContent());
}

TEST(ShippedContent, TownHasWhatTheGarrisonNeeds) {
  const TownData& t = content().town;
  EXPECT_GE(t.boundsMax.x - t.boundsMin.x, 1000.0f);
  EXPECT_GE(t.boundsMax.y - t.boundsMin.y, 1000.0f);
  std::set<int> ways;
  for (auto& in : t.intersections) ways.insert(in.signalChowkType);
  EXPECT_GE(t.intersections.size(), 8u);
  // Equality, not inclusion: both three-way and four-way crossings must occur and no other type
  // may. A town with only four-way ones gives {4} and fails.
  EXPECT_EQ(ways, (std::set<int>{3, 4}));
  EXPECT_GE(t.fuelStations.size(), 3u);
  EXPECT_GE(t.checkposts.size(), 3u);
  EXPECT_GE(t.rainZones.size(), 2u);
  EXPECT_GE(t.busStops.size(), 12u);
  EXPECT_GE(t.bridges.size(), 2u);
  // A river entry without volumes does not count, however it is named.
  EXPECT_TRUE(std::any_of(t.water.begin(), t.water.end(),
                          [](auto& w) { return w.kind == "river" && !w.volumes.empty(); }));
  std::set<std::string> kinds;
  for (auto& b : t.buildings) kinds.insert(b.kind);
  for (const char* k : {"barracks", "hangar", "messHall", "hq", "house", "shop", "waterTower"})
    EXPECT_TRUE(kinds.count(k)) << k;
  EXPECT_TRUE(
      std::any_of(t.pavements.begin(), t.pavements.end(), [](auto& p) { return p.kind == "paradeGround"; }));
  EXPECT_FALSE(t.trees.empty());
  EXPECT_FALSE(t.trafficRoutes.empty());
}

TEST(ShippedContent, BusesDifferInSizeHandlingAndStats) {
  const auto& buses = content().buses.buses;
  ASSERT_GE(buses.size(), 4u);
  std::set<float> lengths, steering, speedBars;
  std::set<std::string> styles;
  for (auto& b : buses) {
    styles.insert(b.style);
    lengths.insert(b.length);
    steering.insert(b.steerMaxDeg);
    speedBars.insert(b.garage.speed);
    EXPECT_GE(b.campos.size(), 5u) << b.id;
  }
  // A set drops duplicates, so the sizes match only if no two buses share a value: four buses, two
  // of them equally long, give 3 lengths against 4 buses. Floats are compared exactly, so the
  // smallest difference is enough.
  EXPECT_EQ(lengths.size(), buses.size());
  EXPECT_EQ(steering.size(), buses.size());
  EXPECT_EQ(speedBars.size(), buses.size());
  EXPECT_EQ(styles.size(), buses.size()) << "each bus its own silhouette";
}

// Difficulty rises: longer routes, tighter first bays, less spare fuel per kilometre.
TEST(ShippedContent, CareerGetsHarder) {
  const auto& levels = content().levels.levels;
  const TownData& t = content().town;
  ASSERT_EQ(levels.size(), 15u);
  RoadGraph g(t);
  // Metres by road from the start marker to the first bay and on to the second. The marker names
  // no road, so the nearest one is taken; each bus stop is placed on the road it names.
  auto route = [&](const LevelData& l) {
    auto s = g.nearestRoad({l.start.pos.x, l.start.pos.z});
    const BusStop &sa = t.busStops[l.firstBay], &sb = t.busStops[l.secondBay];
    auto a = g.onRoad(sa.road, sa.pos), b = g.onRoad(sb.road, sb.pos);
    return g.routeMetres(s, a) + g.routeMetres(a, b);
  };
  // Third 0 averages levels[0] to levels[4], third 1 the next five, third 2 the last five. The
  // indexing relies on the count of 15 asserted above. Because means are compared, a single level
  // may be easier than the one before it.
  auto thirdMean = [&](int third, auto f) {
    float sum = 0;
    for (int i = third * 5; i < third * 5 + 5; ++i) sum += f(levels[i]);
    return sum / 5;
  };
  auto length = [&](const LevelData& l) { return route(l); };
  // Minutes of fuel per kilometre of route: 6 minutes for 3000 m gives 2. A smaller value is
  // harder, hence the GT below.
  auto slack = [&](const LevelData& l) { return l.levelsMin / (route(l) / 1000.0f); };
  auto bayRoom = [&](const LevelData& l) { return t.busStops[l.firstBay].bay.length; };
  auto checkposts = [&](const LevelData& l) { return float(l.extras.checkpostsOnRoute); };
  EXPECT_LT(thirdMean(0, length), thirdMean(1, length));
  EXPECT_LT(thirdMean(1, length), thirdMean(2, length));
  // Length has to rise at both steps; from here on only the first and last thirds are compared, so
  // the middle one is free.
  EXPECT_GT(thirdMean(0, slack), thirdMean(2, slack));
  EXPECT_GT(thirdMean(0, bayRoom), thirdMean(2, bayRoom));
  EXPECT_LT(thirdMean(0, checkposts), thirdMean(2, checkposts));
  EXPECT_GT(route(levels[0]), 500.0f);
}

// A road whose far end names no node (bad content the validator is about to report) still
// measures routes by the end that does meet the network, and reads nothing out of range.
TEST(RoadGraphFaults, ARoadEndWithoutANodeReachesNothing) {
  TownData town;
  town.nodes = {{"A", {0, 0}}, {"B", {100, 0}}};
  Road toB, loose;
  toB.id = "ab", toB.from = "A", toB.to = "B", toB.points = {{0, 0}, {100, 0}};
  loose.id = "loose", loose.from = "A", loose.to = "nowhere", loose.points = {{0, 0}, {0, 50}};
  town.roads = {toB, loose};
  RoadGraph graph(town);
  ASSERT_EQ(graph.ends(1).second, -1);
  // From (0, 20) it is 20 m back to node A, then 30 m along "ab" to (30, 0): 50 m in all.
  float metres = graph.routeMetres(graph.onRoad("loose", {0, 20}), graph.onRoad("ab", {30, 0}));
  EXPECT_NEAR(metres, 50, 0.5f);
}

}  // namespace
