/*
 * Checks the vehicle's steering limit by direct calls with chosen speeds, and the rest by stepping
 * a whole bus. Scene tests set inputs or switches on the vehicle or its body, run frames, and then
 * read angles, speeds or sound values. The cab wheel fixture first lets the bus settle, so that
 * later movement comes from the test's own input.
 */
#include "platform/vehicle/vehicle_physics.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/audio_source.h"
#include "platform/vehicle/vehicle_sound.h"
#include "tests/platform/vehicle/bus_fixture.h"

namespace gs {
namespace {

using testing::BusScene;

// The limits fit asin(3 / (speed × ratio)) in degrees: 20 × 0.5 = 10 gives asin(0.3). Once the
// quotient reaches 1 the limit is 90, and a larger slip angle replaces the result.
TEST(StabilityControl, LimitsTheSteerAngleBySpeed) {
  struct Case {
    float speed, ratio, slip, limit;
  } cases[] = {
      {20, 0.5f, 0, 17.4576f},  // asin(0.3)
      {20, 0.5f, 25, 25},       // sliding wider than the limit: the slip angle wins
      {6, 0.5f, 0, 90},         // 3 / 3 = 1: no limit
      {3, 1, 0, 90},            // slow: no limit either
      {30, 1, 0, 5.7392f},      // asin(0.1)
      {10, 0, 0, 90},           // ratio 0 never limits
  };
  for (const Case& c : cases)
    EXPECT_NEAR(VehiclePhysics::stabilityLimit(c.speed, c.ratio, c.slip), c.limit, 1e-3f)
        << c.speed << " m/s, ratio " << c.ratio << ", slip " << c.slip;
}

TEST(StabilityControl, ClampsOnlyForwardMotionWhenOn) {
  // No scene is needed, as the angle follows from these fields and the arguments. With the control
  // off it is simply input × 30.
  VehiclePhysics v;
  v.maxSteerAngle = 30;
  v.stabilityControlRatio = 0.5f;
  v.stabilityControl = false;
  EXPECT_FLOAT_EQ(v.steerAngleFor(0.5f, 20, 0), 15);
  EXPECT_FLOAT_EQ(v.steerAngleFor(1, 20, 0), 30);
  v.stabilityControl = true;
  EXPECT_NEAR(v.steerAngleFor(1, 20, 0), 17.4576f, 1e-3f);
  EXPECT_NEAR(v.steerAngleFor(-1, 20, 0), -17.4576f, 1e-3f);
  EXPECT_FLOAT_EQ(v.steerAngleFor(1, -20, 0), 30);    // reversing: not limited
  EXPECT_FLOAT_EQ(v.steerAngleFor(0.5f, 20, 0), 15);  // inside the limit
}

TEST(VehicleSteering, PublishesTheSteeredWheelsAngle) {
  BusScene s;
  // With the limit off, the angle is input × maximum: 0.5 gives 15 and -1 gives -30. The exact
  // compare after six frames also shows that the angle is not still easing in.
  s.vehicle->stabilityControl = false;
  s.vehicle->steerInput = 0.5f;
  s.run(0.1f);
  EXPECT_FLOAT_EQ(s.vehicle->steeringAngle, 15);
  s.vehicle->steerInput = -1;
  s.run(0.1f);
  EXPECT_FLOAT_EQ(s.vehicle->steeringAngle, -30);
}

struct CabWheelTest : ::testing::Test {
  BusScene s;
  SceneObject* model = nullptr;
  void SetUp() override {
    // The tilt is set before the first frame, and modelTurn() relies on the same -30 degrees as
    // its zero position.
    model = s.engine.createObject("SteeringWheelModel", s.bus);
    model->setLocalEulerDegrees(Vec3(-30, 0, 0));  // tilted towards the driver
    s.vehicle->SteeringWheel = model;
    s.run(1);
  }
  float modelTurn() const {
    Quat base = eulerDegrees(Vec3(-30, 0, 0));
    // Undoing the tilt leaves the turn about the model's own y axis. Such a quaternion has y =
    // sin(a/2) and w = cos(a/2), so twice atan2 gives a back with its sign.
    Quat turn = glm::inverse(base) * model->localRotation();
    return glm::degrees(2 * std::atan2(turn.y, turn.w));
  }
};

TEST_F(CabWheelTest, StaysCentredAtRestWithoutSteering) {
  s.run(2);
  // Only the suspension's settling creep (mm/s) can shake it.
  EXPECT_NEAR(s.vehicle->steerWheelAngle, 0, 0.01f);
  EXPECT_NEAR(modelTurn(), 0, 0.01f);
}

TEST_F(CabWheelTest, MovesAStepFractionTowardsTwentyTimesTheScaledInput) {
  s.vehicle->steerInput = 1;
  s.engine.frame(0.02f);  // exactly one 0.02 s step
  // At rest there is no shake: 0 + (32 × 1 × 20 − 0) × 0.02 × 1.
  EXPECT_NEAR(s.vehicle->steerWheelAngle, 12.8f, 0.01f);
  EXPECT_NEAR(modelTurn(), 12.8f, 0.02f);
  s.engine.frame(0.02f);
  // The second step covers 0.02 of what remains: 12.8 + 627.2 × 0.02 = 25.344. The wheel closes in
  // on 640 by shrinking steps.
  EXPECT_NEAR(s.vehicle->steerWheelAngle, 12.8f + (640 - 12.8f) * 0.02f, 0.01f);
}

TEST_F(CabWheelTest, ShakeGrowsWithSpeed) {
  s.vehicle->stabilityControl = false;
  auto averageShake = [&](float throttle) {
    s.vehicle->throttleInput = throttle;
    s.run(6);
    // Steering held at 0, so the model's angle is the smoothed shake offset.
    float sum = 0;
    for (int i = 0; i < 200; ++i) {
      s.engine.frame(0.02f);
      // Shake goes both ways, so plain values would cancel out in the average.
      sum += std::abs(s.vehicle->steerWheelAngle);
    }
    return sum / 200;
  };
  // A fixed seed makes the random shake repeatable. The standing case has to come first, because
  // the second call leaves the bus moving.
  Random::seed(7);
  float still = averageShake(0);
  float forward = averageShake(1);
  EXPECT_LT(still, 0.01f);
  EXPECT_GT(forward, 0.05f);
  // The bound is 8 degrees, which allows for a speed of 20 m/s, or 72 km/h.
  EXPECT_LT(forward, 0.4f * 20);  // at most 0.4 degrees per m/s either way
}

TEST(VehicleSoundTest, FollowsTheRevsAndCanBeSwitchedOff) {
  BusScene s;
  auto* sound = s.bus->addComponent<VehicleSound>();
  auto* engineAudio = s.bus->engine().createObject("Audio", s.bus);
  auto* loop = engineAudio->addComponent<AudioSource>();
  // The sound is given the object that carries the AudioSource, not the component itself.
  sound->audioSource = engineAudio;
  s.run(1);
  float idlePitch = sound->enginePitch();
  float idleVolume = sound->engineVolume();
  EXPECT_NEAR(idlePitch, sound->minPitch, 0.05f);
  s.vehicle->throttleInput = 1;
  s.run(4);
  EXPECT_GT(s.vehicle->engineRpm(), s.vehicle->idleRpm + 300);
  EXPECT_GT(sound->enginePitch(), idlePitch + 0.2f);
  EXPECT_GT(sound->engineVolume(), idleVolume);
  EXPECT_FLOAT_EQ(loop->pitch, sound->enginePitch()) << "the engine loop plays at the revs' pitch";
  EXPECT_FLOAT_EQ(loop->volume, sound->engineVolume());
  // Muting and disabling are both checked without running a frame, so the volume must drop at
  // once.
  sound->mute = true;
  EXPECT_EQ(sound->engineVolume(), 0);
  sound->mute = false;
  sound->setEnabled(false);
  EXPECT_EQ(sound->engineVolume(), 0);
}

TEST(VehiclePhysicsLifecycle, KinematicOrFrozenBusStaysPut) {
  BusScene s;
  s.run(1);
  s.body->isKinematic = true;
  // Full throttle stays on through both holds. The bus driving off at the end shows that the
  // body's state held it, not a lack of drive.
  s.vehicle->throttleInput = 1;
  Vec3 p = s.bus->position();
  s.run(2);
  EXPECT_NEAR(glm::length(s.bus->position() - p), 0, 1e-3f);
  s.body->isKinematic = false;
  s.body->setFreezeAll(true);
  s.run(2);
  EXPECT_NEAR(glm::length(s.bus->position() - p), 0, 0.05f);
  s.body->setFreezeAll(false);
  s.run(2);
  EXPECT_GT(s.vehicle->forwardSpeed(), 1);
}

TEST(VehiclePhysicsLifecycle, DeactivatedAndReactivatedBusDrivesOn) {
  BusScene s;
  s.run(1);
  s.bus->setActive(false);
  // Half a second passes with the bus switched off, so it comes back after frames it took no part
  // in and must pick up its drive and its wheels again.
  s.run(0.5f);
  s.bus->setActive(true);
  s.vehicle->throttleInput = 1;
  s.run(3);
  EXPECT_GT(s.vehicle->forwardSpeed(), 2);
  EXPECT_GT(s.uprightness(), 0.99f);
}

}  // namespace
}  // namespace gs
