// What the bus's score watcher counts of the rules: stop lines entered on red, and contacts,
// one a scrape.
#include <gtest/gtest.h>

#include "game/mission/DriveScorer.h"
#include "platform/scene/engine.h"

namespace gs::test {
namespace {

struct DriveScorerTest : ::testing::Test {
  Engine engine;
  SceneObject* bus = nullptr;
  DriveScorer* scorer = nullptr;
  void SetUp() override {
    DrivingScore::reset();
    bus = engine.createObject("Bus");
    scorer = bus->addComponent<DriveScorer>();
  }
  // A light group with its red lamp (child 0) lit or not and a stop line facing `headingDeg`.
  SceneObject* stopLine(bool red, float headingDeg) {
    auto* group = engine.createObject("LightGroup");
    engine.createObject("Red", group)->setActive(red);
    engine.createObject("Yellow", group)->setActive(!red);
    auto* line = engine.createObject("StopLine", group);
    line->setTag("sigstop");
    line->setRotation(eulerDegrees({0, headingDeg, 0}));
    return line;
  }
};

TEST_F(DriveScorerTest, AStopLineCountsWhenTheBusEntersItOnRed) {
  struct Case {
    bool red;
    float lineHeading;  // the bus heads 0
    bool counts;
  };
  const Case cases[] = {{true, 0, true},   {false, 0, false}, {true, 180, false},
                        {true, 90, false}, {true, 20, true},  {false, 180, false}};
  for (const Case& c : cases) {
    int before = DrivingScore::attempt().redSignals;
    scorer->onTriggerEnter(*stopLine(c.red, c.lineHeading));
    EXPECT_EQ(DrivingScore::attempt().redSignals - before, c.counts ? 1 : 0)
        << "red " << c.red << ", line heading " << c.lineHeading;
  }
  auto* other = engine.createObject("Fuel");
  other->setTag("fuel");
  scorer->onTriggerEnter(*other);
  EXPECT_EQ(DrivingScore::attempt().redSignals, 2);
}

TEST_F(DriveScorerTest, EachThingTouchedIsOneContactAndATouchIsNone) {
  auto* post = engine.createObject("Post");
  auto* car = engine.createObject("Car");
  auto hit = [&](SceneObject* what, float speed) {
    Collision c;
    c.other = what;
    c.relativeVelocity = {speed, 0, 0};
    scorer->onCollisionEnter(c);
  };
  hit(post, 0.3f);  // resting against it
  EXPECT_EQ(DrivingScore::attempt().contacts, 0);
  hit(post, 4);
  for (int i = 0; i < 60; ++i) engine.frame(1 / 60.f);
  hit(post, 2);  // the same scrape a second on
  EXPECT_EQ(DrivingScore::attempt().contacts, 1);
  hit(car, 3);
  EXPECT_EQ(DrivingScore::attempt().contacts, 2);
  for (int i = 0; i < 4 * 60; ++i) engine.frame(1 / 60.f);
  hit(car, 3);  // back again later: another contact
  EXPECT_EQ(DrivingScore::attempt().contacts, 3);
}

}  // namespace
}  // namespace gs::test
