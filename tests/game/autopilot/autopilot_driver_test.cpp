// The autopilot's decisions on small hand-made routes: pedals for the road ahead, the stop, what
// stands in the way, and the steering buttons; and the lane the route line is put in.
#include <gtest/gtest.h>

#include <cmath>

#include "game/autopilot/AutopilotDriver.h"
#include "game/autopilot/LaneRoute.h"
#include "game/content/RoadGraph.h"

namespace autopilot {
namespace {

// Shared by the decision tests, so their cases differ only in the View they pass.
Tuning bus() { return Tuning::fromBus(6.3f, 32, 12, 80, 24000, 12500); }

// A straight road north from the origin, 300 m, with a stop at `stopAt` metres (none if < 0).
View northbound(float speed, float stopAt = -1) {
  View v;
  v.speed = speed;
  v.route = {{0, 0}, {0, 300}};
  if (stopAt >= 0) {
    // The route runs 40 m past the stop, which makes the stop an inner point at index 1. With
    // stopAt 0 the first two points coincide, so the first segment has no length.
    v.route = {{0, 0}, {0, stopAt}, {0, stopAt + 40}};
    v.stopIndex = 1;
  }
  return v;
}

TEST(AutopilotDriver, PedalsFollowTheRoadAheadTheStopAndWhatStandsInTheWay) {
  // Each case names all three pedals, so a wrong extra pedal fails as well as a missing one. The
  // speeds of 0.1 show that standing still allows for a small remaining speed.
  struct Case {
    const char* what;
    View view;
    bool accelerate, brake, handbrake;
  };
  View corner = northbound(12);
  corner.route = {{0, 0}, {0, 30}, {60, 30}};  // a right angle 30 m ahead
  View blocked = northbound(10);
  blocked.clearAhead = 8;
  View standingBlocked = northbound(0.1f);
  standingBlocked.clearAhead = 3;
  // The distances settle the pedal: stopping from 10 m/s within 5 m takes 10*10/(2*5) = 10 m/s2,
  // so it must brake, while 200 m at 5 m/s needs only about 0.06.
  const Case cases[] = {
      {"open road from standing", northbound(0), true, false, false},
      {"right angle close ahead at speed", corner, false, true, false},
      {"stop far ahead", northbound(5, 200), true, false, false},
      {"stop 5 m ahead at 10 m/s", northbound(10, 5), false, true, false},
      {"standing on the stop", northbound(0.1f, 0.2f), false, false, true},
      {"a car 8 m ahead", blocked, false, true, false},
      {"standing behind a car", standingBlocked, false, false, true},
  };
  for (const Case& c : cases) {
    Command cmd = decide(c.view, bus());
    EXPECT_EQ(cmd.accelerate, c.accelerate) << c.what;
    EXPECT_EQ(cmd.brake, c.brake) << c.what;
    EXPECT_EQ(cmd.handbrake, c.handbrake) << c.what;
  }
}

TEST(AutopilotDriver, PastTheStopItBacksUpStraight) {
  View v = northbound(0, 0);
  // The stop is at the origin and the route leads north, so toStop has to come out negative here.
  v.pos = {0, 2.0f};  // two metres past the bay centre, standing
  Command c = decide(v, bus());
  EXPECT_TRUE(c.brake) << "the brake pedal reverses a standing bus";
  EXPECT_FALSE(c.accelerate);
  EXPECT_LT(c.toStop, 0);
}

TEST(AutopilotDriver, SteeringButtonsTurnTowardsTheRouteAndEaseOff) {
  View right = northbound(8);
  right.route = {{0, 0}, {0, 5}, {40, 30}};
  EXPECT_EQ(decide(right, bus()).steer, 1) << "route bends right: the right button";
  View left = right;
  left.route = {{0, 0}, {0, 5}, {-40, 30}};
  EXPECT_EQ(decide(left, bus()).steer, -1);
  View straight = northbound(8);
  // Passing 1 would add lock. Both letting go (0) and steering back (-1) are accepted, because
  // only the wanted angle has to be near zero.
  straight.steer = 0.6f;  // still held from a corner
  Command c = decide(straight, bus());
  EXPECT_NE(c.steer, 1) << "no more lock on a straight";
  EXPECT_NEAR(c.wantedSteer, 0, 0.05);
}

TEST(AutopilotDriver, TunedFromTheBusOwnData) {
  Tuning small = Tuning::fromBus(4.2f, 38, 7.6f, 95, 12000, 4200);
  Tuning big = Tuning::fromBus(5.8f, 30, 11, 70, 26000, 16000);
  EXPECT_GT(small.decel, big.decel) << "a light bus brakes harder";
  EXPECT_GT(small.cruise, big.cruise) << "a faster bus cruises faster";
  // The limit is 50 / 3.6 = 13.89 m/s; the small addition absorbs float rounding.
  EXPECT_LE(small.cruise, 50 / 3.6f + 1e-3f) << "never above 50 km/h in town";
}

TEST(AutopilotDriver, ProjectionAndArcLengthOnAPolyline) {
  std::vector<gs::Vec2> line = {{0, 0}, {0, 10}, {10, 10}};
  // The corner at (0, 10) is 3.6 away but (3, 10) on the second leg only 2, so the point lies 10 +
  // 3 = 13 along, on segment 1 counted from zero.
  Projection p = project(line, {3, 12});
  EXPECT_NEAR(p.along, 13, 1e-4);
  EXPECT_NEAR(p.off, 2, 1e-4);
  EXPECT_EQ(p.segment, 1);
  EXPECT_NEAR(arcTo(line, 2), 20, 1e-4);
  // 15 is 5 into the second leg. The line is 20 long, so 99 is held at its last point.
  gs::Vec2 q = pointAt(line, 15);
  EXPECT_NEAR(q.x, 5, 1e-4);
  EXPECT_NEAR(q.y, 10, 1e-4);
  EXPECT_EQ(pointAt(line, 99), line.back());
}

// One straight two-lane road north from the origin, 3.75 m lanes and 3 m pavements: its
// northbound lane runs 1.875 m east of the centreline.
TownData straightRoad() {
  TownData town;
  town.nodes = {{"S", {0, 0}}, {"N", {0, 400}}};
  Road road;
  road.id = "north";
  road.from = "S";
  road.to = "N";
  road.points = {{0, 0}, {0, 400}};
  road.laneWidth = 3.75f;
  town.roads = {road};
  return town;
}

// A route line along the pavement, or along the verge just beyond it (a bus that swung wide
// turning round in traffic), is put back in the lane; one across the verge (into a yard) or along
// a line well clear of the road is left where it runs.
TEST(LaneRoute, ALineAlongTheRoadBeyondItsPavementIsPutBackInTheLane) {
  TownData town = straightRoad();
  RoadGraph roads(town);
  struct Case {
    const char* what;
    std::vector<gs::Vec2> path;
    float wantX;  // of the line's middle point; NAN: left as it was
  };
  const Case cases[] = {
      {"on the pavement", {{6, 100}, {6, 200}}, 1.875f},
      {"on the verge beyond it", {{9.5f, 100}, {9.5f, 200}}, 1.875f},
      {"across the verge into a yard", {{0, 150}, {20, 150}}, NAN},
      {"along a line well clear of the road", {{16, 100}, {16, 200}}, NAN},
  };
  for (const Case& c : cases) {
    std::vector<gs::Vec2> out = keepRight(c.path, town, roads);
    ASSERT_GE(out.size(), 3u) << c.what;
    gs::Vec2 mid = out[out.size() / 2];
    gs::Vec2 onPath = pointAt(c.path, project(c.path, mid).along);
    if (std::isnan(c.wantX))
      EXPECT_LT(glm::length(mid - onPath), 0.01f) << c.what;
    else
      EXPECT_NEAR(mid.x, c.wantX, 0.01f) << c.what;
  }
}

}  // namespace
}  // namespace autopilot
