/*
 * Checks how pedal, steering and reset input becomes what the vehicle physics receives. The pedal
 * and keyboard steering rules are static functions, tested through tables without a scene. The
 * other tests run a physical bus on flat ground: they set fields on the bridge or feed the input
 * device, run frames, then read the vehicle's inputs or its motion. Frames must run in between,
 * because the bridge hands values over while the engine steps. The steering scheme is held in
 * static flags that the fixture clears around each test.
 */
#include "game/play/VehicleInputBridge.h"

#include <gtest/gtest.h>

#include "game/state/Constants.h"
#include "platform/input/input.h"
#include "platform/physics/physics_world.h"
#include "platform/prefs/prefs.h"

namespace {

using gs::Vec3;

// Speed is signed, with forward positive. In continuous mode a pedal pressed against the direction
// of travel brakes and otherwise drives. At 0.11 m/s the reverse pedal still gives brake 1, while
// at 0 it gives throttle -1.
TEST(VehicleInputBridgePedals, ThrottleAndBrakeRules) {
  struct Case {
    bool continuous;
    float forward, reverse, speed;
    bool ctrl;
    float throttle, brake;
    const char* what;
  } cases[] = {
      {true, 1, 0, 5, false, 1, 0, "accelerating forward"},
      {true, 0, 1, 5, false, 0, 1, "brake pedal while rolling forward brakes"},
      {true, 0, 1, 0.11f, false, 0, 1, "just above 0.1 m/s still brakes"},
      {true, 0, 1, 0, false, -1, 0, "brake pedal at rest drives backwards"},
      {true, 0, 1, -3, false, -1, 0, "and keeps reversing"},
      {true, 1, 0, -3, false, 0, 1, "accelerator while rolling back brakes"},
      {true, 1, 0, -0.05f, false, 1, 0, "nearly stopped: accelerator drives"},
      {true, 1, 0, 0, false, 1, 0, "accelerator from rest"},
      {true, 1, 1, 0, false, -1, 0, "both pedals at rest: reverse wins"},
      {true, 1, 1, 5, false, 1, 1, "both pedals rolling forward"},
      {true, 0, 0, 5, false, 0, 0, "coasting"},
      {true, 0, 0, -5, false, 0, 0, "coasting backwards"},
      {true, 0.05f, 0.05f, 0, false, 0, 0, "pedals below 0.1 count as released"},
      {true, 0, 1, 5, true, 0, 1, "Ctrl means nothing in continuous mode"},
      {false, 1, 0, -3, false, 1, 0, "non-continuous: accelerator is throttle"},
      {false, 0, 1, 5, false, 0, 1, "non-continuous: reverse pedal is brake"},
      {false, 1, 1, 0, false, 1, 1, "non-continuous: both"},
      {false, 1, 1, 5, true, -1, 0, "non-continuous with Ctrl: reverse drives backwards"},
      {false, 0, 0, 5, true, 0, 0, "non-continuous with Ctrl, no pedal"},
  };
  for (const Case& c : cases) {
    auto p = VehicleInputBridge::pedals(c.continuous, c.forward, c.reverse, c.speed, c.ctrl);
    EXPECT_FLOAT_EQ(p.throttle, c.throttle) << c.what;
    EXPECT_FLOAT_EQ(p.brake, c.brake) << c.what;
  }
}

// The engine is declared first because the input and the physics world are built on it, and
// members are destroyed in reverse order, so it outlives both.
struct BridgeTest : ::testing::Test {
  gs::Engine engine;
  gs::Input input{engine};
  gs::PhysicsWorld world{engine};
  gs::SceneObject* bus = nullptr;
  gs::VehiclePhysics* vehicle = nullptr;
  VehicleInputBridge* bridge = nullptr;
  SteeringWheel* wheel = nullptr;

  void SetUp() override {
    gs::Prefs::useMemory();
    // These flags are static and outlive a test, so they are cleared here and again in TearDown.
    // With both off, steerInput reaches the vehicle as the test wrote it.
    Constants::tiltcontrol = Constants::steercontrol = false;
    gs::createStaticBox(engine, "Ground", Vec3(0, -0.5f, 0), Vec3(400, 1, 400));
    bus = engine.createObject("Bus");
    bus->setPosition(Vec3(0, 0.3f, 0));
    engine.beginBatch();
    auto* rb = bus->addComponent<gs::RigidBody>();
    rb->mass = 12000;
    rb->centerOfMass = Vec3(0, 1.2f, 0);
    auto* box = bus->addComponent<gs::BoxCollider>();
    box->size = Vec3(2.5f, 3, 11);
    box->center = Vec3(0, 1.9f, 0);
    vehicle = bus->addComponent<gs::VehiclePhysics>();
    bridge = bus->addComponent<VehicleInputBridge>();
    engine.endBatch();
    wheel = engine.createObject("Wheel")->addComponent<SteeringWheel>();
    bridge->steeringWheel = wheel;
    // The ground's top is at y = 0 and the bus starts above it, so one second of frames lets it
    // settle before a test measures anything.
    frames(60);
  }
  void TearDown() override { Constants::tiltcontrol = Constants::steercontrol = false; }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(1 / 60.0f);
  }
};

TEST_F(BridgeTest, TakesItsTargetFromTheBus) { EXPECT_EQ(bridge->target.get(), vehicle); }

TEST_F(BridgeTest, BrakeReversePedalAtRestBacksTheBus) {
  // The first frames check the values handed over, and the two seconds after them check that the
  // bus really moves. Once it rolls backwards its speed is negative, so the same pedal goes on
  // driving and does not turn into the brake.
  bridge->reverseInput = 1;
  frames(3);
  EXPECT_FLOAT_EQ(vehicle->throttleInput, -1);
  EXPECT_FLOAT_EQ(vehicle->brakeInput, 0);
  frames(120);
  EXPECT_LT(vehicle->forwardSpeed(), -1);
}

TEST_F(BridgeTest, HandsOverAClampedSteerAndTheHandbrake) {
  bridge->steerInput = 1.07f;  // left over by the button steering
  bridge->handbrakeInput = 1;
  frames(2);
  // The clamp is written back to the bridge's own field as well as to the vehicle, so the excess
  // cannot build up from frame to frame.
  EXPECT_FLOAT_EQ(bridge->steerInput, 1);
  EXPECT_FLOAT_EQ(vehicle->steerInput, 1);
  EXPECT_FLOAT_EQ(vehicle->handbrakeInput, 1);
}

TEST_F(BridgeTest, TiltSteersWithTheSavedSensitivity) {
  Constants::tiltcontrol = true;
  // Steering is tilt times sensitivity: 0.3 * 2 = 0.6.
  gs::Prefs::setFloat("tiltsens", 2.0f);
  input.setTilt(Vec3(0.3f, 0, 0));
  frames(2);
  EXPECT_NEAR(bridge->steerInput, 0.6f, 1e-5f);
  EXPECT_NEAR(vehicle->steerInput, 0.6f, 1e-5f);
  input.pressKey("Left");  // the keyboard never overrides tilt
  frames(2);
  EXPECT_NEAR(vehicle->steerInput, 0.6f, 1e-5f);
}

TEST_F(BridgeTest, TiltWithoutSavedSensitivityKeepsTheBusStraight) {
  Constants::tiltcontrol = true;
  // With no saved value the sensitivity counts as 0, so even a tilt of 0.5 gives no steering.
  input.setTilt(Vec3(0.5f, 0, 0));
  frames(2);
  EXPECT_FLOAT_EQ(vehicle->steerInput, 0);
}

TEST_F(BridgeTest, WheelSchemeSteersFromTheWidget) {
  Constants::steercontrol = true;
  wheel->setCenterPoint(gs::Vec2(100, 100));
  wheel->PressEvent(gs::Vec2(100, 0));
  wheel->DragEvent(gs::Vec2(200, 100));  // a quarter turn clockwise: full right
  frames(2);
  EXPECT_FLOAT_EQ(vehicle->steerInput, 1);
}

TEST_F(BridgeTest, KeyboardSteersOnlyWhileAKeyIsHeld) {
  Constants::steercontrol = true;
  wheel->setCenterPoint(gs::Vec2(100, 100));
  wheel->PressEvent(gs::Vec2(100, 0));
  wheel->DragEvent(gs::Vec2(200, 100));
  frames(2);
  EXPECT_FLOAT_EQ(vehicle->steerInput, 1);  // no key held: the wheel's input survives the step
  Constants::steercontrol = false;
  bridge->steerInput = 0.4f;  // as the steering buttons leave it
  input.pressKey("Left");
  // 20 frames are about 0.33 s, just past the 0.3 s the axis needs.
  frames(20);
  EXPECT_FLOAT_EQ(vehicle->steerInput, -1) << "the keyboard's axis reaches full lock in 0.3 s";
  input.releaseKey("Left");
  // The release gets a few frames to take effect before the button value is written again. With no
  // key held, the bridge must leave that value alone.
  frames(8);
  bridge->steerInput = 0.4f;
  frames(2);
  EXPECT_FLOAT_EQ(vehicle->steerInput, 0.4f);
}

TEST_F(BridgeTest, ResetKeyResetsTheBusOnce) {
  // A roll of 70 degrees makes the dot product of the two up vectors about 0.34, far below the
  // 0.99 that counts as upright. The lift of 1 m keeps the turned box clear of the ground.
  bus->setPose(bus->position() + Vec3(0, 1, 0), gs::eulerDegrees(Vec3(0, 0, 70)));
  frames(1);
  input.pressKey("Return");  // the dialogs' key: no reset
  frames(30);
  EXPECT_LT(glm::dot(bus->up(), gs::kUp), 0.99f);
  input.pressKey("Backspace");
  frames(90);
  EXPECT_GT(glm::dot(bus->up(), gs::kUp), 0.99f);
}

// At speed the key is no brake: the bus drives on and the HUD says when the key works.
TEST_F(BridgeTest, ResetKeyOnAnUprightMovingBusOnlyShowsWhenItWorks) {
  auto* notice = engine.createObject("Canvas");
  // The inner call still sees the canvas in notice, so the result is the path
  // Canvas/Hud/ResetNotice. The variable then points to the notice itself.
  notice = engine.createObject("ResetNotice", engine.createObject("Hud", notice));
  notice->setActive(false);
  bridge->forwardInput = 1;
  frames(60 * 8);
  float kmh = vehicle->forwardSpeed() * 3.6f, y = bus->position().y;
  // The rest of the test means nothing for a slow bus, so it stops here unless the bus is above 30
  // km/h.
  ASSERT_GT(kmh, 30);
  input.pressKey("BackSpace");  // as a script may write it
  frames(2);
  EXPECT_GT(vehicle->forwardSpeed() * 3.6f, kmh - 1) << "no instant stop";
  EXPECT_NEAR(bus->position().y, y, 0.05f) << "no lift";
  EXPECT_TRUE(notice->activeSelf());
  frames(60 * 3 + 5);
  EXPECT_FALSE(notice->activeSelf()) << "the notice goes after a few seconds";
}

TEST_F(BridgeTest, ABusStuckWithTheAcceleratorHeldCanBeResetAfterThreeSeconds) {
  // The wall's near face is at z = 5.7 and the bus nose at 5.5, so the bus is held after 0.2 m and
  // never gathers speed.
  gs::createStaticBox(engine, "Wall", Vec3(0, 2, 6.2f), Vec3(20, 4, 1));
  bridge->forwardInput = 1;
  frames(60 * 2);
  EXPECT_FALSE(bridge->canReset()) << "two seconds of pushing";
  frames(60 * 2);
  EXPECT_TRUE(bridge->canReset());
  bridge->forwardInput = 0;
  frames(3);  // a physics step or two
  EXPECT_FALSE(bridge->canReset()) << "letting go of the accelerator is not stuck";
}

// The column secondsToLock is the time for a full unit of steering, so reaching a reduced lock
// takes the product. At 50 km/h that is 0.56 * 0.78, about 0.44 s or 22 steps of 0.02 s.
TEST(VehicleInputBridgeKeys, AtSpeedTheKeysSteerSlowerAndNotAsFar) {
  struct Case {
    float kmh, lock, secondsToLock;
  } cases[] = {{0, 1, 0}, {30, 0.78f, 0.54f}, {50, 0.56f, 0.78f}, {90, 0.45f, 0.9f}};
  for (const Case& c : cases) {
    float steer = 0;
    int steps = 0;
    // The cap of 200 steps ends the loop if the lock is never reached, and the check after it then
    // fails.
    while (steps < 200 && std::abs(steer - c.lock) > 1e-4f)
      steer = VehicleInputBridge::keyboardSteer(steer, 1, c.kmh, 0.02f), ++steps;
    EXPECT_NEAR(steer, c.lock, 1e-3f) << c.kmh << " km/h";
    EXPECT_NEAR(steps * 0.02f, c.secondsToLock * c.lock, 0.03f) << c.kmh << " km/h";
    // A single step of 10 s is long enough to swing from one lock to the other, which also shows
    // that the limit is the same on both sides.
    EXPECT_FLOAT_EQ(VehicleInputBridge::keyboardSteer(c.lock, -1, c.kmh, 10), -c.lock) << "either way";
  }
}

// The object has no vehicle component, so no target is found. The steering value of 3 stays
// unclamped, which shows that the bridge returns before it touches its inputs.
TEST_F(BridgeTest, WithoutTargetItDoesNothing) {
  auto* lone = engine.createObject("Lone")->addComponent<VehicleInputBridge>();
  lone->reverseInput = 1;
  lone->steerInput = 3;
  frames(3);
  EXPECT_FALSE(lone->target);
  EXPECT_FLOAT_EQ(lone->steerInput, 3);
}

}  // namespace
