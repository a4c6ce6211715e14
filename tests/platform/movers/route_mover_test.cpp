#include "platform/movers/route_mover.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/scene/engine.h"
#include "platform/time/time.h"

namespace gs::test {
namespace {

struct RouteCarTest : ::testing::Test {
  Engine engine;
  void SetUp() override { Time::setTimeScale(1); }
  RouteMover* car(const std::string& name, std::vector<Vec3> loop, float speed, float at = 0) {
    auto* o = engine.createObject(name);
    auto* m = o->addComponent<RouteMover>();
    m->points = std::move(loop);
    m->speed = speed;
    m->startDistance = at;
    m->acceleration = 1000;  // full speed at once, so distances are easy to predict
    return m;
  }
  void seconds(double s) {
    // Adding 0.5 rounds to the nearest frame count, where a bare cast would drop a frame if the
    // product came out just under a whole number. seconds(1.0 / 60) is thus one frame.
    for (int i = 0; i < static_cast<int>(s * 60 + 0.5); ++i) engine.frame(1.0f / 60.0f);
  }
  static float apart(const RouteMover* a, const RouteMover* b) {
    return glm::length(a->object().position() - b->object().position());
  }
};

// A 40 m square, driven anticlockwise seen from above.
const std::vector<Vec3> kSquare = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
// A straight out-and-back loop 400 m long, so cars on it meet nothing for a while.
const std::vector<Vec3> kLong = {{0, 0, 0}, {0, 0, 200}, {-30, 0, 200}, {-30, 0, 0}};

TEST_F(RouteCarTest, DrivesRoundItsLoopFacingTheWayItGoes) {
  auto* m = car("Car", kSquare, 10);
  seconds(0.5);
  EXPECT_NEAR(m->object().position().x, 5, 0.2f);
  EXPECT_NEAR(m->object().forward().x, 1, 0.01f);
  seconds(3.5);  // 40 m: once round
  EXPECT_NEAR(glm::length(m->object().position()), 0, 0.3f);
  EXPECT_NEAR(m->currentSpeed(), 10, 1e-3f);
}

// A point found from the last call's segment is the point a search from the start finds, bit
// for bit, walking forwards and back, across the seam and round zero-length segments.
TEST(LoopPathTest, APointFoundFromTheLastSegmentIsThePointASearchFinds) {
  LoopPath path({{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 1, 10}});
  size_t segment = 0;
  for (float d : {0.0f, 0.3f, 9.99f, 10.0f, 10.01f, 25.0f, 39.0f, 40.5f, -0.25f, 5.0f, 1e-7f, -40.0f}) {
    Vec3 searched = path.pointAt(d);
    Vec3 hinted = path.pointAt(d, &segment);
    EXPECT_EQ(std::memcmp(&searched, &hinted, sizeof(Vec3)), 0) << d;
  }
  for (float d = -50; d < 100; d += 0.37f) {
    Vec3 searched = path.pointAt(d), hinted = path.pointAt(d, &segment);
    EXPECT_EQ(std::memcmp(&searched, &hinted, sizeof(Vec3)), 0) << d;
  }
}

// A car under a parent that moves is placed in the parent's new frame.
TEST_F(RouteCarTest, ACarUnderAMovedParentDrivesInItsFrame) {
  auto* holder = engine.createObject("Cars");
  auto* m = car("Car", kLong, 10);
  m->object().setParent(holder);
  seconds(1);
  EXPECT_NEAR(m->object().position().z, 10, 0.3f);
  holder->setPosition(Vec3(5, 0, 0));
  seconds(1);
  EXPECT_NEAR(m->object().localPosition().z, 20, 0.3f);
  EXPECT_NEAR(m->object().localPosition().x, -5, 1e-4f);  // the loop is in world space
}

TEST_F(RouteCarTest, StopResumeAndSpeedZeroHoldTheCar) {
  auto* m = car("Car", kLong, 10);
  seconds(1);
  // The unary plus turns each lambda into a plain function pointer, which gives the list one
  // element type.
  for (auto hold : {+[](RouteMover& r) { r.stop(); }, +[](RouteMover& r) { r.changeSpeed(0); }}) {
    hold(*m);
    Vec3 held = m->object().position();
    seconds(1);
    EXPECT_EQ(m->object().position(), held);
    EXPECT_EQ(m->currentSpeed(), 0);
    // Both calls are made whichever hold was used, so the next round starts from a moving car.
    m->resume();
    m->changeSpeed(10);
    seconds(1);
    EXPECT_NEAR(glm::length(m->object().position() - held), 10, 0.3f);
  }
}

TEST_F(RouteCarTest, AQueueFormsBehindAStoppedCarAndMovesOnWithIt) {
  auto* front = car("Front", kLong, 10, 40);
  auto* back = car("Back", kLong, 10, 0);
  front->stop();
  float closest = 1e9f;
  // 300 single frames are 5 s. The distance is sampled after each, so a brief overlap can't slip
  // by between checks.
  for (int i = 0; i < 300; ++i) {
    seconds(1.0 / 60);
    closest = std::min(closest, apart(front, back));
  }
  EXPECT_EQ(back->currentSpeed(), 0);
  EXPECT_GE(closest, back->length + back->gap - 0.2f) << "the gap is kept";
  front->resume();
  seconds(3);
  EXPECT_GT(back->distance(), 40 - back->length - back->gap + 10) << "the queue drove on";
}

TEST_F(RouteCarTest, CarsMeetingAtACrossingTakeTurnsWithoutTouching) {
  // Two loops whose first legs cross at (0, 0, 0), both cars 30 m short of it at the same speed.
  auto* east = car("East", {{-30, 0, 0}, {200, 0, 0}, {200, 0, 40}, {-30, 0, 40}}, 10);
  auto* north = car("North", {{0, 0, -30}, {0, 0, 200}, {-40, 0, 200}, {-40, 0, -30}}, 10);
  float closest = 1e9f;
  // Left alone, both cars would reach the crossing after 3 s and overlap there. In 8 s a free car
  // covers 80 m, so the 60 m asked for below leaves about 2 s for giving way.
  for (int i = 0; i < 60 * 8; ++i) {
    seconds(1.0 / 60);
    closest = std::min(closest, apart(east, north));
  }
  EXPECT_GT(closest, 3.0f);
  EXPECT_GT(east->distance(), 60);
  EXPECT_GT(north->distance(), 60);
}

TEST_F(RouteCarTest, OtherCarsOnTheRoadHoldTheQueueToo) {
  auto* m = car("Car", kLong, 10);
  auto* parked = engine.createObject("KitCar");
  parked->addComponent<TrafficObstacle>();
  parked->setPosition({0, 0, 30});
  seconds(5);
  EXPECT_EQ(m->currentSpeed(), 0);
  EXPECT_LT(m->object().position().z, 30 - m->length - m->gap + 0.3f);
  parked->setActive(false);
  seconds(1);
  EXPECT_GT(m->currentSpeed(), 5);
}

}  // namespace
}  // namespace gs::test
