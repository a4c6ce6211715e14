// Which routes a level's cars drive and where its kit cars wait: the routes a level names, else the
// town's own (those that no level names), and kit cars off the streets the level's cars use.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/content/TownTraffic.h"

namespace {

// Three loops of 400 x 300 m: "north" and "south" share the street along z = 0, "east" stands apart.
TrafficRoute loop(const std::string& id, float x, float z0, float z1) {
  TrafficRoute r;
  r.id = id;
  r.waypoints = {{x, z0}, {x + 400, z0}, {x + 400, z1}, {x, z1}};
  r.speedKmh = 36;
  r.cars = 4;
  return r;
}

struct Fixture {
  TownData town;
  LevelsData levels;
  Fixture() {
    town.trafficRoutes = {loop("north", 0, 0, 300), loop("south", 0, 0, -300), loop("east", 1000, 0, 300)};
    levels.levels.resize(2);
    levels.levels[0].extras.trafficRoutes = {"south"};  // level 1 drives its own; level 2 names none
  }
};

TEST(TownTraffic, ALevelDrivesTheRoutesItNamesAndTheOthersTheTownsOwn) {
  Fixture f;
  EXPECT_EQ(drivenRoutes(f.town, f.levels, 1), (RouteList{1}));
  EXPECT_EQ(drivenRoutes(f.town, f.levels, 2), (RouteList{0, 2}));
  EXPECT_EQ(drivenRoutes(f.town, f.levels, 0), (RouteList{0, 2})) << "free drive";
  EXPECT_EQ(shareCars(f.town, 7, {1}), (std::vector<int>{0, 7, 0}));
  EXPECT_EQ(shareCars(f.town, 7, {0, 2}), (std::vector<int>{4, 0, 3}));
  EXPECT_EQ(shareCars(f.town, 7), (std::vector<int>{3, 2, 2})) << "no list: every route";
  for (const CarPlacement& car : placeRouteCars(f.town, 9, gs::Vec3(1e6f), 0, nullptr, {1}))
    EXPECT_EQ(car.route, 1);
}

TEST(TownTraffic, KitCarsWaitOffTheStreetsTheLevelsCarsDrive) {
  Fixture f;
  std::vector<gs::Vec3> circuit = routeLane(f.town.trafficRoutes[0]);
  auto onShared = [&](float d) {
    gs::Vec3 p = loopPoint(circuit, d);
    return std::abs(p.z) < 8 && p.x > -8 && p.x < 408;
  };
  std::vector<float> anywhere = placeKitCars(f.town, circuit, 8, gs::Vec3(1e6f));
  EXPECT_TRUE(std::any_of(anywhere.begin(), anywhere.end(), onShared)) << "the fixture must put one there";
  std::vector<float> off = placeKitCars(f.town, circuit, 8, gs::Vec3(1e6f), nullptr, {1});
  ASSERT_EQ(off.size(), 8u);
  EXPECT_TRUE(std::none_of(off.begin(), off.end(), onShared));
}

}  // namespace
