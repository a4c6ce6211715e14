// A whole bus driven headless on flat ground: the figures a player feels.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/platform/vehicle/bus_fixture.h"

namespace gs {
namespace {

using testing::BusScene;

// Drives up to a speed and returns whether it got there.
bool reach(BusScene& s, float kmh) {
  s.vehicle->throttleInput = 1;
  return s.runUntil(60, [&] { return s.kmh() >= kmh; }) > 0;
}

TEST(BusDrive, SettlesOnItsWheelsAtRest) {
  BusScene s;
  s.run(3);
  EXPECT_TRUE(s.vehicle->grounded());
  EXPECT_NEAR(s.vehicle->forwardSpeed(), 0, 0.05f);
  EXPECT_GT(s.uprightness(), 0.99f);
  EXPECT_NEAR(s.bus->position().y, 0, 0.3f);
}

TEST(BusDrive, FullThrottleReachesBusTopSpeed) {
  BusScene s(Vec3(0, 0.3f, -900));
  s.run(1);
  s.vehicle->throttleInput = 1;
  float to50 = s.runUntil(40, [&] { return s.kmh() >= 50; });
  EXPECT_GT(to50, 5);  // heavy: no sports car
  EXPECT_LT(to50, 20);
  s.run(25);
  EXPECT_GE(s.kmh(), 60);
  EXPECT_LE(s.kmh(), 70);
  EXPECT_GT(s.bus->position().z, -900 + 300);
  EXPECT_NEAR(s.bus->position().x, 0, 2);  // straight on
}

TEST(BusDrive, BrakeStopsFrom50InAFewSeconds) {
  BusScene s(Vec3(0, 0.3f, -500));
  s.run(1);
  ASSERT_TRUE(reach(s, 50));
  s.vehicle->throttleInput = 0;
  s.vehicle->brakeInput = 1;
  Vec3 from = s.bus->position();
  float stop = s.runUntil(20, [&] { return s.vehicle->forwardSpeed() <= 0.1f; });
  EXPECT_GT(stop, 1.5f);
  EXPECT_LT(stop, 6);
  EXPECT_LT(glm::length(s.bus->position() - from), 40);
  s.run(2);
  EXPECT_NEAR(s.vehicle->forwardSpeed(), 0, 0.1f);  // held, not creeping back
}

// Seconds from 50 km/h to a stop on these pedals.
float stopFrom50(BusScene& s, float brake, float handbrake) {
  s.run(1);
  if (!reach(s, 50)) return -1;
  s.vehicle->throttleInput = 0;
  s.vehicle->brakeInput = brake;
  s.vehicle->handbrakeInput = handbrake;
  return s.runUntil(30, [&] { return s.vehicle->forwardSpeed() <= 0.1f; });
}

TEST(BusDrive, AFullFootBrakeStopsAsItsDataSaysAndBeatsTheHandBrake) {
  const float v50 = 50 / 3.6f;
  for (float decel : {5.5f, 7.5f}) {  // the garage's range, as brakeForce / mass
    SCOPED_TRACE(decel);
    BusScene foot(Vec3(0, 0.3f, -500));
    foot.vehicle->brakeForce = decel * foot.body->mass;
    float footStop = stopFrom50(foot, 1, 0);
    ASSERT_GT(footStop, 0);
    EXPECT_GE(v50 / footStop, 0.75f * decel) << "m/s² over the stop";
    EXPECT_LE(v50 / footStop, 1.05f * decel) << "no hidden floor or boost";
    BusScene hand(Vec3(0, 0.3f, -500));
    hand.vehicle->brakeForce = decel * hand.body->mass;
    float handStop = stopFrom50(hand, 0, 1);
    EXPECT_TRUE(handStop < 0 || handStop > footStop) << "the hand brake is the weaker one";
  }
  // Standing, the hand brake alone holds the bus against a nudge.
  BusScene park;
  park.run(1);
  park.vehicle->handbrakeInput = 1;
  park.body->setVelocity(Vec3(0, 0, 0.5f));
  park.run(3);
  EXPECT_NEAR(park.vehicle->forwardSpeed(), 0, 0.05f);
}

TEST(BusDrive, NegativeThrottleDrivesBackwards) {
  BusScene s;
  s.run(1);
  s.vehicle->throttleInput = -1;
  s.run(8);
  EXPECT_LT(s.vehicle->forwardSpeed(), -3);
  EXPECT_GE(s.kmh(), -19);  // reverse is governed
  EXPECT_LT(s.bus->position().z, -10);
}

TEST(BusDrive, FullLockCircleIsBusSized) {
  BusScene s;
  s.run(1);
  s.vehicle->steerInput = 1;
  s.vehicle->throttleInput = 0.4f;
  s.runUntil(20, [&] { return s.kmh() >= 12; });
  s.vehicle->throttleInput = 0.15f;
  Vec3 lo(1e9f), hi(-1e9f);
  for (int i = 0; i < 60 * 20; ++i) {
    s.engine.frame(1 / 60.0f);
    lo = glm::min(lo, s.bus->position());
    hi = glm::max(hi, s.bus->position());
  }
  float radius = ((hi.x - lo.x) + (hi.z - lo.z)) / 4;
  EXPECT_GT(radius, 8);
  EXPECT_LT(radius, 15);
  EXPECT_GT((lo.x + hi.x) / 2, 5);  // steer +1 turns right: the centre lies to the right (+x) of the start
  EXPECT_GT(s.uprightness(), 0.95f);
}

TEST(BusDrive, StaysOnItsWheelsInAFastFullLockTurn) {
  for (bool stability : {true, false}) {
    BusScene s(Vec3(0, 0.3f, -800));
    s.vehicle->stabilityControl = stability;
    s.run(1);
    ASSERT_TRUE(reach(s, 55));
    s.vehicle->steerInput = 1;
    float lowest = 1;
    for (int i = 0; i < 60 * 8; ++i) {
      s.engine.frame(1 / 60.0f);
      lowest = std::min(lowest, s.uprightness());
    }
    EXPECT_GT(lowest, 0.9f) << "stability control " << stability;
    EXPECT_TRUE(s.vehicle->grounded());
  }
}

TEST(BusDrive, StaysOnItsWheelsOverAKerb) {
  BusScene s(Vec3(0, 0.3f, -100));
  // A 15 cm kerb under the left wheels only, for 30 m.
  createStaticBox(s.engine, "Kerb", Vec3(-1.6f, 0.075f, -40), Vec3(1.5f, 0.15f, 30));
  s.run(1);
  ASSERT_TRUE(reach(s, 30));
  s.vehicle->throttleInput = 0.3f;
  float lowest = 1;
  for (int i = 0; i < 60 * 8; ++i) {
    s.engine.frame(1 / 60.0f);
    lowest = std::min(lowest, s.uprightness());
  }
  EXPECT_GT(s.bus->position().z, 0);  // drove past it
  EXPECT_GT(lowest, 0.95f);
}

TEST(BusDrive, ResetPutsATippedBusUprightOnTheSpot) {
  BusScene s;
  s.run(1);
  s.bus->setPose(Vec3(5, 2, 7), eulerDegrees(Vec3(0, 90, 80)));  // lying on its side
  s.run(1);
  s.vehicle->reset();
  s.run(2);
  EXPECT_GT(s.uprightness(), 0.99f);
  EXPECT_NEAR(s.bus->position().x, 5, 1.5f);
  EXPECT_NEAR(s.bus->position().z, 7, 1.5f);
  EXPECT_TRUE(s.vehicle->grounded());
}

// Remembers the volumes the bus reports.
class VolumeLog : public Component {
  GS_COMPONENT(VolumeLog)
 public:
  std::vector<std::string> calls;
  int stays = 0;
  void onTriggerEnter(SceneObject& o) override { calls.push_back("enter " + o.tag()); }
  void onTriggerStay(SceneObject&) override { ++stays; }
  void onTriggerExit(SceneObject& o) override { calls.push_back("exit " + o.tag()); }
};
GS_REGISTER(VolumeLog)

TEST(BusDrive, DrivesThroughAVolumeOnItsWheelsAndHearsIt) {
  BusScene s(Vec3(0, 0.3f, -60));
  auto* log = s.bus->addComponent<VolumeLog>();
  // A volume reaching below the road surface, as a fuel stop's is.
  SceneObject* pump = createStaticBox(s.engine, "Pump", Vec3(0, 1, 0), Vec3(8, 4, 20));
  pump->getComponent<BoxCollider>()->isTrigger = true;
  pump->setTag("pumpparking");
  s.run(1);
  float lowest = 10, highest = -10;
  s.vehicle->throttleInput = 0.5f;
  while (s.bus->position().z < 40) {
    s.engine.frame(1 / 60.0f);
    lowest = std::min(lowest, s.bus->position().y);
    highest = std::max(highest, s.bus->position().y);
  }
  EXPECT_EQ(log->calls, (std::vector<std::string>{"enter pumpparking", "exit pumpparking"}));
  EXPECT_GT(log->stays, 30);
  EXPECT_GT(lowest, -0.2f);  // the wheels never took the volume for the road
  EXPECT_LT(highest, 0.3f);
}

TEST(BusDrive, PausedVehicleIgnoresItsInputsAndHolds) {
  BusScene s;
  s.run(1);
  s.vehicle->paused = true;
  s.vehicle->throttleInput = 1;
  s.run(3);
  EXPECT_NEAR(s.vehicle->forwardSpeed(), 0, 0.1f);
  s.vehicle->paused = false;
  s.run(3);
  EXPECT_GT(s.vehicle->forwardSpeed(), 2);
}

}  // namespace
}  // namespace gs
