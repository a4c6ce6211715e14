// The bus mission in the real game, headless, through the physics triggers, on the bay content
// (the bus starts standing in its first bay; the second bay is a twin of the first).
#include <gtest/gtest.h>

#include "tests/e2e/bay_content.h"
#include "tests/e2e/run_game.h"

namespace gs::e2e {
namespace {

RunResult runAtBay(const std::string& name, double heading, const std::string& seconds) {
  std::string dir = freshDir(name);
  return runGame({"--content",  bayContent(dir, heading),
                  "--data-dir", dir + "/data",
                  "--scene",    "5",
                  "--set-pref", "levelno=1",
                  "--set-pref", "cash=500",
                  "--seconds",  seconds,
                  "--until",    "Constants.LevelOver=true",
                  "--watch",    "BusWorking.taskTotal",
                  "--watch",    "Constants.LevelOver",
                  "--watch",    "Canvas/TurnAround",
                  "--watch",    "Canvas/ParkingBar",
                  "--watch",    "GPSSystem.Target",
                  "--watch",    "Canvas/LevelComplete"});
}

TEST(MissionBay, BothStopsMadeFacingTheBayCompleteTheLevelAndPay) {
  auto r = runAtBay("bay-right-way", 90, "40");
  ASSERT_EQ(r.status, 0) << r.stderrText;
  EXPECT_EQ(at(r.dump, "untilMet"), Value(true));
  EXPECT_EQ(watched(r, "BusWorking.taskTotal"), Value(2));
  EXPECT_EQ(at(watched(r, "Canvas/LevelComplete"), "active"), Value(true));
  EXPECT_EQ(at(watched(r, "GPSSystem.Target"), "path"), Value("LevelManager/Level1/NextObjective/Finish"))
      << "the route moved on at each stop";
  const Value& prefs = at(r.dump, "prefs");
  EXPECT_EQ(at(prefs, "cash"), Value(3500));
  EXPECT_EQ(at(prefs, "levelno"), Value(2));
  EXPECT_EQ(at(prefs, "unlocklevelno2"), Value(1));
  // 19 frames of bar per stop and 10 s of game time at double speed after the last one.
  EXPECT_LT(at(r.dump, "time").asNumber(), 15.0);
}

TEST(MissionBay, ABusStandingInTheBayTheWrongWayGetsTheWarningAndNoBar) {
  auto r = runAtBay("bay-wrong-way", 270, "4");
  ASSERT_EQ(r.status, 0) << r.stderrText;
  EXPECT_EQ(watched(r, "BusWorking.taskTotal"), Value(0));
  EXPECT_EQ(at(watched(r, "Canvas/TurnAround"), "active"), Value(true));
  EXPECT_EQ(at(watched(r, "Canvas/ParkingBar"), "active"), Value(false));
  EXPECT_EQ(watched(r, "Constants.LevelOver"), Value(false));
  EXPECT_EQ(at(at(r.dump, "prefs"), "cash"), Value(500));
}

}  // namespace
}  // namespace gs::e2e
