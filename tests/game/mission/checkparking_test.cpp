/*
 * Drives a checkparking in a bare scene and checks how it fills a bar, ends the level and becomes
 * ready again. SetUp wires it to a bar, a controls object and a GameCompleteScript, then runs one
 * frame so that it starts. The tests report the corners tagged park1 to park4 by calling
 * onTriggerStay themselves, then step frames and read the bar.
 */
#include "game/mission/checkparking.h"

#include <gtest/gtest.h>

#include "game/play/GameCompleteScript.h"
#include "game/state/Constants.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/image.h"

namespace gs::test {
namespace {

struct CheckParkingTest : ::testing::Test {
  Engine engine;
  checkparking* check = nullptr;
  SceneObject *bar = nullptr, *controls = nullptr, *corners[4] = {};

  void SetUp() override {
    Prefs::useMemory();
    engine.createObject("Constants")->addComponent<Constants>();
    auto* outcome = engine.createObject("Outcome")->addComponent<GameCompleteScript>();
    bar = engine.createObject("Bar");
    bar->addComponent<Image>()->fillAmount = 0;
    controls = engine.createObject("Controls");
    auto* bay = engine.createObject("Bay");
    auto* group = engine.createObject("Corners", bay);
    for (int i = 0; i < 4; ++i) {
      corners[i] = engine.createObject("c", group);
      corners[i]->setTag("park" + std::to_string(i + 1));
    }
    auto* car = engine.createObject("Car");
    check = car->addComponent<checkparking>();
    check->parkingbar = bar;
    check->controls = controls;
    check->gamecond = outcome;
    // Static and set to a nonzero value before the first frame, so that the first test can see it
    // cleared.
    checkparking::passengerloadcount = 5;
    frames(1);
  }
  void TearDown() override { Time::setTimeScale(1); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(1.0f / 60.0f);
  }
  float fill() { return bar->getComponent<Image>()->fillAmount; }
  void stay() {
    for (auto* c : corners) check->onTriggerStay(*c);
  }
};

TEST_F(CheckParkingTest, FourCornersFillTheBarToFullAndTheLevelCompletesOneAndAHalfSecondsLater) {
  EXPECT_EQ(checkparking::passengerloadcount, 0) << "cleared on start";
  stay();
  // One report of the four corners lasts for all 20 frames at 0.05 a frame; the next frame empties
  // the bar.
  frames(20);
  EXPECT_FLOAT_EQ(fill(), 1);
  EXPECT_TRUE(controls->activeSelf());
  frames(1);
  EXPECT_FALSE(controls->activeSelf());
  EXPECT_FLOAT_EQ(fill(), 0);
  // Completion came on frame 21: 88 frames later is 1.47 s, just short of the wait, and 92 is 1.53
  // s, just past it.
  frames(88);
  EXPECT_FALSE(Constants::LevelOver);
  frames(4);
  EXPECT_TRUE(Constants::LevelOver);
}

TEST_F(CheckParkingTest, AfterACompletionStayingCountsNothingUntilACornerIsLeft) {
  stay();
  frames(21);
  stay();
  // Five counted frames would have shown 0.25.
  frames(5);
  EXPECT_FLOAT_EQ(fill(), 0) << "done until a corner is left";
  check->onTriggerExit(*corners[1]);
  EXPECT_TRUE(bar->activeSelf()) << "the bar stays visible";
  stay();
  frames(3);
  EXPECT_NEAR(fill(), 0.15f, 1e-5);
}

}  // namespace
}  // namespace gs::test
