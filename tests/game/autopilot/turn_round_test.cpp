// The autopilot's turn round on a street too narrow to turn on full lock: a bus of each length,
// from a bay or from its lane, turns in legs and never puts a corner beyond the road's paved strip.
// The bus is a kinematic model here (rear axle, wheelbase, lock, crawling pedals), driven by the
// same buttons the autopilot presses.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "game/autopilot/TurnRound.h"

namespace autopilot {
namespace {

// The street: along +z through the origin, 2 lanes of 3.75 m and footpaths of 3 m, less the
// autopilot's margin.
constexpr float kHalfStrip = 3.75f + 3.0f - 0.3f;

struct ModelBus {
  Tuning t;
  float width = 2.5f;
  gs::Vec2 pos{0, 0};  // the body's middle
  gs::Vec2 forward{0, 1};
  float speed = 0, steer = 0;

  // One 1/60 s frame with the controls held: the steering buttons move the lock a tenth a frame
  // (as GameControl does), the pedals give a bus's crawl.
  void frame(const Command& c) {
    const float dt = 1 / 60.0f;
    if (c.steer != 0)
      steer = std::clamp(steer + 0.1f * static_cast<float>(c.steer), -1.0f, 1.0f);
    else
      steer = std::abs(steer) < 0.15f ? 0 : steer - 0.1f * (steer > 0 ? 1.0f : -1.0f);
    float pull = 0;
    if (c.handbrake)
      pull = -std::clamp(speed / dt, -4.0f, 4.0f);
    else if (c.accelerate)
      pull = speed < -0.1f ? 3.0f : 1.0f;
    else if (c.brake)
      pull = speed > 0.1f ? -3.0f : -1.0f;
    speed += pull * dt;
    gs::Vec2 rear = pos - forward * (t.wheelbase * 0.5f);
    float yaw = speed * std::tan(glm::radians(steer * t.maxSteerDeg)) / t.wheelbase * dt;
    rear += forward * speed * dt;
    // Positive lock turns right: the heading turns clockwise seen from above (x right, z up).
    forward = glm::normalize(gs::Vec2(forward.x * std::cos(yaw) + forward.y * std::sin(yaw),
                                      -forward.x * std::sin(yaw) + forward.y * std::cos(yaw)));
    pos = rear + forward * (t.wheelbase * 0.5f);
  }
  // How far right of the street's centreline (negative: left) its corners reach, the most.
  float widest() const {
    gs::Vec2 f = forward * (t.length * 0.5f), r = gs::Vec2(forward.y, -forward.x) * (width * 0.5f);
    float most = 0;
    for (gs::Vec2 c : std::array<gs::Vec2, 4>{pos + f - r, pos + f + r, pos - f + r, pos - f - r})
      most = std::max(most, std::abs(c.x));
    return most;
  }
};

TEST(TurnRound, EachBusTurnsRoundInLegsOnTheStreetFromABayOrItsLane) {
  struct Case {
    const char* what;
    float length, width, wheelbase, lock, startX;
  };
  // The garage's four buses (content/buses.json), from a bay beside the footpath, and the shorter
  // two from their lane (a coach needs more than a street's width to turn in from there).
  const Case cases[] = {
      {"minibus from a bay", 7.6f, 2.2f, 4.2f, 38, 5.84f},
      {"city bus from a bay", 9.6f, 2.4f, 5.2f, 35, 5.84f},
      {"coach from a bay", 12, 2.55f, 6.3f, 32, 5.84f},
      {"armoured bus from a bay", 11, 2.6f, 5.8f, 30, 5.84f},
      {"minibus from its lane", 7.6f, 2.2f, 4.2f, 38, 1.9f},
      {"city bus from its lane", 9.6f, 2.4f, 5.2f, 35, 1.9f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ModelBus bus;
    bus.t = Tuning::fromBus(k.wheelbase, k.lock, k.length, 80, 20000, 12000);
    bus.width = k.width;
    bus.pos = {k.startX, 0};
    const float allowed = std::max(kHalfStrip, bus.widest() + 0.4f);  // the bay's room
    TurnRound turn;
    float widest = 0;
    int frames = 0;
    for (; frames < 60 * 120; ++frames) {
      View v;
      v.pos = bus.pos;
      v.forward = bus.forward;
      v.speed = bus.speed;
      v.steer = bus.steer;
      v.route = {bus.pos, {-1.9f, bus.pos.y - 5}, {-1.9f, -300}};  // back the way it came, in the lane
      if (!turn.active() && frames == 0) {
        ASSERT_TRUE(TurnRound::needed(v));
        turn.begin(v, bus.t, bus.width, {{{0, -500}, {0, 500}}, kHalfStrip, kHalfStrip});
      }
      if (!turn.active()) break;
      bus.frame(turn.step(v));
      widest = std::max(widest, bus.widest());
    }
    EXPECT_FALSE(turn.active()) << "still turning after 2 minutes";
    EXPECT_LT(bus.forward.y, -0.8f) << "faces back the way it came";
    EXPECT_LE(widest, allowed + 0.05f) << "metres from the middle of the street";
    EXPECT_EQ(turn.overrun(), 0.0f);
    EXPECT_GE(turn.legs(), 2) << "no street this narrow takes a bus round in one";
    EXPECT_LE(turn.legs(), 10);
  }
}

TEST(TurnRound, IsNeededOnlyWhereTheWayOnLiesBehind) {
  View v;
  v.pos = {0, 0};
  v.route = {{0, 0}, {0, 200}};
  EXPECT_FALSE(TurnRound::needed(v)) << "straight on";
  v.route = {{0, 0}, {0, 12}, {-30, 12}};
  EXPECT_FALSE(TurnRound::needed(v)) << "a corner ahead";
  v.route = {{0, 0}, {-4, -5}, {-4, -200}};
  EXPECT_TRUE(TurnRound::needed(v)) << "back the way it came";
  v.route = {{0, 0}, {0, -3}, {0, -40}};
  v.stopIndex = 1;
  EXPECT_FALSE(TurnRound::needed(v)) << "backing up into the bay it overshot";
}

}  // namespace
}  // namespace autopilot
