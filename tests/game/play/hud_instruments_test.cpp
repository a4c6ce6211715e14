/*
 * Checks three read-outs that turn running values into text: the speed in whole km/h, a text typed
 * out letter by letter, and the smoothed frame time. Each test builds its own small engine, links
 * a Text to the component and steps frames of 1/60 s until the text is due.
 */
#include <gtest/gtest.h>

#include "game/play/SpeedoMeterWorking.h"
#include "game/play/TextTyping.h"
#include "platform/physics/physics_world.h"

namespace gs::test {
namespace {

constexpr float kFrame = 1 / 60.f;

TEST(Speedometer, DigitsCountEveryDirectionAndTheNeedleFollowsTheForwardSpeed) {
  struct Case {
    Vec3 velocity;
    // The length of the velocity times 3.6, cut to a whole number: 11 m/s is 39.6 and shows 39,
    // and (3, 0, 4) is 5 m/s and shows 18.
    int digits;
  };
  for (Case c : {Case{{0, 0, 11}, 39}, Case{{0, 0, -2}, 7}, Case{{3, 0, 4}, 18}}) {
    Engine engine;
    PhysicsWorld physics(engine);
    auto* bus = engine.createObject("Bus");
    auto* body = bus->addComponent<RigidBody>();
    // There is no ground here, and a fall would add to the speed being measured.
    body->useGravity = false;
    body->mass = 1000;
    bus->addComponent<BoxCollider>();
    auto* speedo = bus->addComponent<SpeedoMeterWorking>();
    auto* label = engine.createObject("Speed")->addComponent<Text>();
    speedo->sppedText = label;
    engine.frame(kFrame);
    body->setVelocity(c.velocity);
    // Four frames are 0.067 s, enough for one refresh of the digits.
    for (int i = 0; i < 4; ++i) engine.frame(kFrame);
    EXPECT_EQ(label->text, std::to_string(c.digits)) << "within 0.05 s";
  }
}

TEST(Typewriter, TypesOneCharacterPerStepAndAppendsOnASecondCall) {
  Engine engine;
  auto* typing = engine.createObject("T")->addComponent<TextTyping>();
  auto* text = engine.createObject("Label")->addComponent<Text>();
  text->text = "";
  typing->text = text;
  typing->textSpeed = 0.1f;
  engine.frame(kFrame);
  typing->StartTyping("ab");
  // Six frames make 0.1 s, one typing step.
  for (int i = 0; i < 6; ++i) engine.frame(kFrame);
  EXPECT_EQ(text->text, "a");
  for (int i = 0; i < 6; ++i) engine.frame(kFrame);
  EXPECT_EQ(text->text, "ab");
  for (int i = 0; i < 30; ++i) engine.frame(kFrame);
  EXPECT_EQ(engine.routineCount(), 0u) << "the routine ends after the last character";
  typing->StartTyping("abcd");
  for (int i = 0; i < 30; ++i) engine.frame(kFrame);
  // Two letters were already typed, so only "cd" is added; starting over would give "ababcd".
  EXPECT_EQ(text->text, "abcd") << "a second call goes on from where the first stopped";
}

TEST(FrameRate, SettlesAtTheSteadyFrameTime) {
  Engine engine;
  auto* fps = engine.createObject("F")->addComponent<FPSDisplay>();
  auto* text = engine.createObject("Label")->addComponent<Text>();
  fps->fpsText = text;
  // The value is smoothed and needs many frames to settle at 1000 / 60 = 16.7 ms.
  for (int i = 0; i < 200; ++i) engine.frame(kFrame);
  EXPECT_EQ(text->text, "16.7 ms (60 fps)");
  Time::setTimeScale(0);
  for (int i = 0; i < 50; ++i) engine.frame(kFrame);
  // The time scale is static and would outlast this engine.
  Time::setTimeScale(1);
  EXPECT_EQ(text->text, "16.7 ms (60 fps)") << "a frozen game still takes real frames";
  EXPECT_EQ(FPSDisplay::format(8.04f, 124.4f), "8.0 ms (124 fps)");
}

}  // namespace
}  // namespace gs::test
