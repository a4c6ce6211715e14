/*
 * Runs GPSSystem on a flat square mesh and checks the line it draws from the bus to the bay. Each
 * test lets the engine run past the initial half-second wait, then moves the bus or swaps the
 * target and steps two frames so that the route is updated. Where a new query is expected, the
 * line is compared point by point with what the mesh answers for the same ends and mask. Where the
 * old route should hold, only its first point may change.
 */
#include <gtest/gtest.h>

#include "game/camera/GPSSystem.h"

namespace gs::test {
namespace {

// A flat square of road, 120 m a side, and the route over it.
struct RouteFixture : ::testing::Test {
  static NavMesh& ground() {
    // One mesh serves every test in the process: the first call builds it, later calls find it
    // ready. A test must therefore not change it.
    static NavMesh mesh;
    if (!mesh.ready()) {
      NavInput in;
      in.addPolygon({{-60, 0, -60}, {60, 0, -60}, {60, 0, 60}, {-60, 0, 60}}, NavArea::Walkable);
      mesh.build(in);
    }
    return mesh;
  }
  Engine engine;
  GPSSystem* gps = nullptr;
  LineRenderer* line = nullptr;
  SceneObject *bus = nullptr, *bay = nullptr;

  void SetUp() override {
    bus = engine.createObject("Bus");
    bus->setTag("Player");
    bus->setPosition({-40, 0, -40});
    bay = engine.createObject("Bay");
    bay->setTag("checkdirection");
    bay->setPosition({40, 0, 30});
    auto* o = engine.createObject("GPS");
    line = o->addComponent<LineRenderer>();
    gps = o->addComponent<GPSSystem>();
    gps->LineRenderer = line;
    // The mesh is handed over here, but the bay is not: the component has to find its target
    // itself, which the first test checks.
    gps->navMesh = &ground();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(1.0f / 60.0f);
  }
};

TEST_F(RouteFixture, TheLineRunsFromTheBusToTheFirstBayHalfASecondAfterStart) {
  ASSERT_TRUE(ground().ready());
  // 25 frames are about 0.42 s, still short of the half second; the 10 after them bring it to
  // about 0.58 s.
  frames(25);
  EXPECT_EQ(line->positionCount(), 0) << "nothing before the bus and bay are found";
  frames(10);
  ASSERT_TRUE(gps->Target == bay);
  EXPECT_EQ(gps->mask, 1) << "the Walkable area's bit";
  ASSERT_GE(line->positionCount(), 2);
  EXPECT_NEAR(glm::distance(line->position(0), bus->position()), 0, 0.6f);
  EXPECT_NEAR(glm::distance(line->position(line->positionCount() - 1), bay->position()), 0, 0.6f);
  EXPECT_EQ(gps->object().position(), bay->position()) << "the route's object stands on its target";
}

TEST_F(RouteFixture, ANewTargetRedirectsTheLineFromTheNextStepAndAnUnreachableOneGivesWhatTheQueryReturns) {
  frames(35);
  auto* next = engine.createObject("Next");
  next->setPosition({-50, 0, 50});
  gps->Target = next;
  frames(2);
  EXPECT_NEAR(glm::distance(line->position(line->positionCount() - 1), next->position()), 0, 0.6f);
  next->setPosition({500, 0, 500});  // off the mesh
  frames(2);
  EXPECT_EQ(static_cast<size_t>(line->positionCount()), gps->Corners.size());
  // With no target the line must still match the stored corners, so neither may be cleared without
  // the other.
  gps->Target = nullptr;
  frames(2);
  EXPECT_EQ(static_cast<size_t>(line->positionCount()), gps->Corners.size()) << "no target: the line stays";
}

TEST_F(RouteFixture, ASmallMoveKeepsTheRouteWithItsStartOnTheBusAndALongerOneAsksAgain) {
  frames(35);
  ASSERT_GE(line->positionCount(), 2);
  const int count = line->positionCount();
  const Vec3 second = line->position(1);
  // A move of about 0.36 m, small enough that the second point must stay exactly equal.
  bus->setPosition(bus->position() + Vec3(0.3f, 0, 0.2f));
  frames(2);  // at least one physics step
  EXPECT_EQ(line->positionCount(), count);
  EXPECT_NEAR(glm::distance(line->position(0), bus->position()), 0, 0.6f) << "the start follows the bus";
  EXPECT_EQ(line->position(1), second);
  // Far enough for a new query: the line is what a fresh query from here gives.
  bus->setPosition({10, 0, -50});
  frames(2);
  const std::vector<Vec3> fresh = ground().findPath(bus->position(), bay->position(), gps->mask);
  ASSERT_EQ(static_cast<size_t>(line->positionCount()), fresh.size());
  for (size_t i = 0; i < fresh.size(); ++i) EXPECT_EQ(line->position(static_cast<int>(i)), fresh[i]) << i;
}

TEST_F(RouteFixture, TheLineIsKeptWhileTheBusStaysInItsCorridorAndAskedAgainOnceItLeaves) {
  frames(35);
  ASSERT_EQ(line->positionCount(), 2) << "open ground: a straight line";
  const Vec3 end = line->position(1);
  // Along the line and up to the corridor's width beside it: the same line, its start on the bus.
  const Vec3 along = glm::normalize(bay->position() - bus->position());
  // The direction along the line turned a quarter on the ground. It is of unit length because both
  // ends lie at height 0, so the offsets below are true metres.
  const Vec3 across{-along.z, 0, along.x};
  bus->setPosition(bus->position() + along * 20.0f + across * (GPSSystem::kCorridor - 1));
  frames(2);
  ASSERT_EQ(line->positionCount(), 2);
  EXPECT_EQ(line->position(1), end);
  EXPECT_NEAR(line->position(0).x, bus->position().x, 1e-4f);
  EXPECT_NEAR(line->position(0).z, bus->position().z, 1e-4f);
  // Out of the corridor: what a fresh query from here gives.
  bus->setPosition(bus->position() + across * 2.0f);
  frames(2);
  const std::vector<Vec3> fresh = ground().findPath(bus->position(), bay->position(), gps->mask);
  ASSERT_EQ(static_cast<size_t>(line->positionCount()), fresh.size());
  for (size_t i = 0; i < fresh.size(); ++i) EXPECT_EQ(line->position(static_cast<int>(i)), fresh[i]) << i;
}

}  // namespace
}  // namespace gs::test
