// The world's edge: a bus below the ground or past the bank goes back on the nearest road, in its
// right-hand lane and heading along it; a bus on the ground is left alone.
#include <gtest/gtest.h>

#include "game/world/WorldEdge.h"
#include "platform/scene/engine.h"

namespace gs::test {
namespace {

TEST(WorldEdge, ABusThatLeftTheWorldGoesBackOnTheNearestRoad) {
  struct Case {
    const char* what;
    Vec3 at;
    bool rescued;
    Vec3 to;  // on the road (its right-hand lane: 1.75 m right of the centreline)
    float heading;
  };
  // Two roads: one along +x at z = 0, one along +z at x = 300.
  const Case cases[] = {
      {"on the ground", {50, 0.4f, 3}, false, {50, 0.4f, 3}, 0},
      {"below the ground", {120, -40, 20}, true, {120, 1, -1.75f}, 90},
      {"past the far side", {520, 0.3f, 80}, true, {301.75f, 1, 80}, 0},
      {"past the near side, falling", {-60, -3000, -90}, true, {0, 1, -1.75f}, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine engine;
    engine.beginBatch();
    auto* edge = engine.createObject("Edge")->addComponent<WorldEdge>();
    edge->roads = {{{{0, 0}, {200, 0}}, 1.75f}, {{{300, -100}, {300, 100}}, 1.75f}};
    edge->boundsMin = {-50, -80};
    edge->boundsMax = {400, 120};
    auto* bus = engine.createObject("Bus");
    bus->setTag("Player");
    bus->setPosition(c.at);
    engine.endBatch();
    engine.frame(1.0f / 50);
    Vec3 p = bus->position();
    EXPECT_NEAR(p.x, c.to.x, 1e-3);
    EXPECT_NEAR(p.y, c.to.y, 1e-3);
    EXPECT_NEAR(p.z, c.to.z, 1e-3);
    EXPECT_EQ(edge->rescues(), c.rescued ? 1 : 0);
    if (c.rescued) {
      Vec3 f = bus->forward();
      EXPECT_NEAR(f.x, std::sin(glm::radians(c.heading)), 1e-3);
      EXPECT_NEAR(f.z, std::cos(glm::radians(c.heading)), 1e-3);
    }
  }
}

}  // namespace
}  // namespace gs::test
