#include "game/traffic/ChowkSignalManager.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/scene/engine.h"
#include "platform/time/time.h"

namespace gs::test {
namespace {

using Aspect = ChowkSignalManager::Aspect;
constexpr Aspect R = Aspect::Red, Y = Aspect::Yellow, G = Aspect::Green;

struct SignalFixture : ::testing::Test {
  Engine engine;
  SceneObject* chowk = nullptr;
  ChowkSignalManager* cycle = nullptr;

  // Four light groups, each with its three lamps and a stop-line child the cycle must leave alone.
  void build(int type) {
    engine.beginBatch();
    chowk = engine.createObject("Chowk");
    for (int g = 0; g < 4; ++g) {
      auto* group = engine.createObject("LightGroup" + std::to_string(g), chowk);
      for (const char* lamp : {"Red", "Yellow", "Green"}) engine.createObject(lamp, group)->setActive(true);
      engine.createObject("StopLine", group);
    }
    cycle = chowk->addComponent<ChowkSignalManager>();
    cycle->signalChowkType = type;
    cycle->greenLightDelay = 2;
    cycle->YellowLightDelay = 0.5f;
    cycle->RedLightDelay = 1;
    engine.endBatch();
  }
  void TearDown() override { Time::setTimeScale(1); }
  int frameCount = 0;
  void frames(int n) {
    for (int i = 0; i < n; ++i, ++frameCount) engine.frame(1.0f / 60.0f);
  }
  double elapsed() const { return frameCount / 60.0; }
  void seconds(double s) { frames(static_cast<int>(s * 60 + 0.5)); }
  bool lit(int group, int lamp) const { return chowk->child(group)->child(lamp)->activeSelf(); }
  Aspect aspect(int group) const {
    EXPECT_EQ(lit(group, 0) + lit(group, 1) + lit(group, 2), 1) << "group " << group;
    return lit(group, 2) ? G : lit(group, 1) ? Y : R;
  }
};

struct CycleCase {
  int type;
  std::vector<std::vector<Aspect>> phases;  // aspects of the groups in use
  std::vector<double> lasts;                // seconds with green 2, yellow 0.5, red 1
};

class SignalCycle : public SignalFixture, public ::testing::WithParamInterface<CycleCase> {};

TEST_P(SignalCycle, WalksThePhaseTableTwiceAtTheRightTimes) {
  const CycleCase& c = GetParam();
  build(c.type);
  frames(1);  // the first frame already shows phase 1
  double now = 0;
  for (int round = 0; round < 2; ++round) {
    for (size_t i = 0; i < c.phases.size(); ++i) {
      // Sample a little after the phase starts and a little before it ends.
      for (double at : {now + 0.1, now + c.lasts[i] - 0.1}) {
        seconds(at - elapsed());
        for (size_t g = 0; g < c.phases[i].size(); ++g)
          EXPECT_EQ(aspect(static_cast<int>(g)), c.phases[i][g])
              << "type " << c.type << " round " << round << " phase " << i + 1 << " group " << g;
      }
      now += c.lasts[i];
    }
  }
}

const CycleCase kThreeWay{
    3, {{G, R, R}, {Y, Y, R}, {R, G, R}, {R, Y, Y}, {R, R, G}, {Y, R, Y}}, {2, 0.5, 1, 0.5, 2, 0.5}};
const CycleCase kFourWay{4,
                         {{G, R, R, R},
                          {Y, Y, R, R},
                          {R, G, R, R},
                          {R, Y, Y, R},
                          {R, R, G, R},
                          {R, R, Y, Y},
                          {R, R, R, G},
                          {Y, R, R, Y}},
                         {2, 0.5, 1, 0.5, 2, 0.5, 1, 0.5}};
CycleCase withType(CycleCase c, int type) {
  c.type = type;
  return c;
}

// Any type other than 3 runs the four-way cycle.
INSTANTIATE_TEST_SUITE_P(Types, SignalCycle,
                         ::testing::Values(kThreeWay, kFourWay, withType(kFourWay, 0),
                                           withType(kFourWay, 7)));

TEST_F(SignalFixture, ThreeWayCycleNeverTouchesAFourthGroupNorExtraChildren) {
  build(3);
  chowk->child(3)->child(1)->setActive(false);
  seconds(2 * 2 + 1 + 3 * 0.5 + 0.5);
  for (int lamp = 0; lamp < 3; ++lamp) EXPECT_EQ(lit(3, lamp), lamp != 1);
  for (int g = 0; g < 4; ++g) EXPECT_TRUE(chowk->child(g)->child(3)->activeSelf());
}

TEST_F(SignalFixture, EveryFrameShowsOneLampPerGroupAndTheLastPhaseHandsStraightToTheFirst) {
  build(4);
  Aspect before = G;
  int wraps = 0;
  for (int f = 0; f < 60 * 9; ++f) {
    frames(1);
    for (int g = 0; g < 4; ++g) aspect(g);  // exactly one lamp on, checked inside
    // Phase 8 (group 3 yellow) hands straight to phase 1 (group 0 green) in one frame.
    if (before == Y && aspect(3) == R && aspect(0) == G) ++wraps;
    before = aspect(3);
  }
  EXPECT_EQ(wraps, 1);
}

TEST_F(SignalFixture, PausedTimeHoldsThePhaseAndDoubleTimeHalvesIt) {
  build(4);
  seconds(2.2);  // phase 2: groups 0 and 1 yellow
  Time::setTimeScale(0);
  seconds(10);
  EXPECT_EQ(aspect(0), Y);
  EXPECT_EQ(aspect(1), Y);
  Time::setTimeScale(1);
  seconds(0.4);  // 0.2 s into the 1 s green of group 1
  EXPECT_EQ(aspect(1), G);
  Time::setTimeScale(2);
  seconds(0.5);  // 1 s of game time later group 1's green is over
  EXPECT_EQ(aspect(1), Y);
  EXPECT_EQ(aspect(2), Y);
}

TEST_F(SignalFixture, ATypeChangeWaitsForTheNextCycle) {
  build(4);
  frames(1);
  cycle->signalChowkType = 3;
  seconds(2 * 2 + 1 + 3 * 0.5 + 0.2);  // phase 7 of the running four-way cycle
  EXPECT_EQ(aspect(3), G);
  seconds(1.5);  // next cycle, three-way phase 1
  EXPECT_EQ(aspect(0), G);
  EXPECT_EQ(aspect(3), Y);  // left as the last four-way phase wrote it
}

}  // namespace
}  // namespace gs::test
