/*
 * Walks an object along a list of points and checks its position, its heading and the waypoint
 * events it fires. The fixture places three points 2 m apart and binds an event to each that
 * passes the waypoint's index to a log component. Tests set options such as reverse, start point
 * or frame tag first, then call begin() and run frames.
 */
#include "platform/movers/waypoint_mover.h"

#include <gtest/gtest.h>

#include "platform/scene/engine.h"

namespace gs::test {
namespace {

// Counts the waypoints it is told about, in order.
class WaypointLog : public Component {
  GS_COMPONENT(WaypointLog)
 public:
  // The bindings below find this handler by the name "hit", so the strings must match.
  static void reflect(Reflector<WaypointLog>& r) { r.handler("hit", &WaypointLog::hit); }
  void hit(int i) { seen.push_back(i); }
  std::vector<int> seen;
};
GS_REGISTER(WaypointLog)

struct MoverFixture : ::testing::Test {
  Engine engine;
  SceneObject* walker = nullptr;
  WaypointMover* mover = nullptr;
  WaypointLog* log = nullptr;
  void SetUp() override {
    walker = engine.createObject("Walker");
    mover = walker->addComponent<WaypointMover>();
    log = walker->addComponent<WaypointLog>();
    mover->points = {{0, 0, 0}, {0, 0, 2}, {2, 0, 2}};
    mover->speed = 2;
    // eventAt[i] says at which waypoint events[i] runs. Each event passes its own index, so seen
    // lists the waypoints in the order reached.
    for (int i = 0; i < 3; ++i) {
      mover->eventAt.push_back(i);
      Binding b{walker, "WaypointLog", "hit", {}};
      b.arg.value = Value(i);
      mover->events.push_back(b);
    }
  }
  void seconds(double s) {
    for (int i = 0; i < static_cast<int>(s * 60 + 0.5); ++i) engine.frame(1.0f / 60.0f);
  }
};

TEST_F(MoverFixture, WalksThePathAtItsSpeedFacingAheadAndRunsEachWaypointsEvent) {
  mover->begin();
  seconds(0.1);
  EXPECT_EQ(log->seen, std::vector<int>({0}));
  seconds(0.5);  // the first frame reached waypoint 0; 2 m/s since
  EXPECT_NEAR(walker->position().z, 2 * (0.6 - 1.0 / 60), 0.02f);
  EXPECT_NEAR(glm::dot(walker->forward(), Vec3(0, 0, 1)), 1, 1e-3f);
  // 132 frames have then run: one to reach waypoint 0 and 120 for the 4 m at 2 m/s, with 11 to
  // spare.
  seconds(1.6);
  EXPECT_EQ(log->seen, std::vector<int>({0, 1, 2}));
  EXPECT_EQ(mover->currentWaypoint(), 2);
  EXPECT_FALSE(mover->moving());
  EXPECT_NEAR(glm::length(walker->position() - Vec3(2, 0, 2)), 0, 1e-4f);
}

TEST_F(MoverFixture, ReverseFromAStartPointAndStopResume) {
  walker->setPosition({2, 0, 2});
  mover->startPoint = 1;
  mover->reverse = true;
  mover->begin();
  seconds(0.5);  // 1 m toward waypoint 1
  mover->stop();
  Vec3 held = walker->position();
  seconds(1);
  EXPECT_EQ(walker->position(), held);
  mover->resume();
  // 1 m is left to waypoint 1 and 2 m more to waypoint 0, which takes 1.5 s of these 2.
  seconds(2);
  EXPECT_EQ(log->seen, std::vector<int>({1, 0}));
  EXPECT_NEAR(glm::length(walker->position()), 0, 1e-4f);
}

TEST_F(MoverFixture, PointsInAFrameFollowTheObjectTaggedForIt) {
  auto* bus = engine.createObject("Bus");
  bus->setTag("Player");
  bus->setPosition({10, 0, 0});
  bus->setRotation(eulerDegrees({0, 90, 0}));
  mover->frameTag = "Player";
  mover->startPoint = 1;
  mover->begin();
  seconds(10);
  // The points are in the bus's space, so waypoint 2 lies in the world where the bus's position
  // and turn put it.
  EXPECT_NEAR(glm::length(walker->position() - bus->transformPoint({2, 0, 2})), 0, 1e-4f);
}

}  // namespace
}  // namespace gs::test
