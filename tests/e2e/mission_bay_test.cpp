// The bus mission in the real game, headless, through the physics triggers, on the bay content
// (the bus starts standing in its first bay; the second bay is a twin of the first).
#include <gtest/gtest.h>

#include <cmath>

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
                  "--watch",    "BusWorking.passengerLoaded",
                  "--watch",    "type:PassengerController",
                  "--watch",    "Constants.LevelOver",
                  "--watch",    "Canvas/TurnAround",
                  "--watch",    "Canvas/ParkingBar",
                  "--watch",    "GPSSystem.Target",
                  "--watch",    "Canvas/LevelComplete",
                  "--watch",    "Canvas/Hud/Controls",
                  "--watch",    "Canvas/Hud/Pause",
                  "--watch",    "Canvas/Hud/FuelPanel",
                  "--watch",    "Canvas/Hud/MiniMap"});
}

TEST(MissionBay, BothStopsMadeFacingTheBayCompleteTheLevelAndPay) {
  auto r = runAtBay("bay-right-way", 90, "40");
  ASSERT_EQ(r.status, 0) << r.stderrText;
  EXPECT_EQ(at(r.dump, "untilMet"), Value(true));
  EXPECT_EQ(watched(r, "BusWorking.taskTotal"), Value(2));
  EXPECT_EQ(watched(r, "BusWorking.passengerLoaded"), Value(true)) << "boarding finished at the first stop";
  // The people who got off and those left waiting each stand on a spot of their own.
  const auto& people = watched(r, "type:PassengerController").items();
  ASSERT_GE(people.size(), 4u);
  for (size_t i = 0; i < people.size(); ++i)
    for (size_t j = i + 1; j < people.size(); ++j) {
      const auto& a = at(people[i], "position").items();
      const auto& b = at(people[j], "position").items();
      double dx = a[0].asNumber() - b[0].asNumber(), dz = a[2].asNumber() - b[2].asNumber();
      EXPECT_GT(std::hypot(dx, dz), 0.5)
          << at(people[i], "path").asString() << " and " << at(people[j], "path").asString();
    }
  EXPECT_EQ(at(watched(r, "Canvas/LevelComplete"), "active"), Value(true));
  EXPECT_EQ(at(watched(r, "GPSSystem.Target"), "path"), Value("LevelManager/Level1/NextObjective/Finish"))
      << "the route moved on at each stop";
  const Value& prefs = at(r.dump, "prefs");
  // 500 to start, the two walkers' fares at the first stop and the level's 3000.
  EXPECT_EQ(at(prefs, "cash"), Value(500 + 2 * 1000 + 3000));
  EXPECT_EQ(at(prefs, "levelno"), Value(2));
  EXPECT_EQ(at(prefs, "unlocklevelno2"), Value(1));
  // Boarding, 4 s back to the controls, 19 frames of bar and 10 s of game time at double speed.
  EXPECT_LT(at(r.dump, "time").asNumber(), 30.0);
}

TEST(MissionBay, AtAStopOnlyTheDrivingControlsHideAndTheMinimapFollowsLater) {
  struct Case {
    const char* seconds;
    bool miniMap;
  };
  // The stop begins about 20 frames in; 1.5 s of game time at double speed is 0.75 s.
  for (const Case& c : {Case{"0.7", true}, Case{"1.6", false}}) {
    SCOPED_TRACE(c.seconds);
    auto r = runAtBay(std::string("bay-hud-") + c.seconds, 90, c.seconds);
    ASSERT_EQ(r.status, 0) << r.stderrText;
    ASSERT_EQ(watched(r, "BusWorking.taskTotal"), Value(1));
    EXPECT_EQ(at(watched(r, "Canvas/Hud/Controls"), "active"), Value(false));
    EXPECT_EQ(at(watched(r, "Canvas/Hud/Pause"), "active"), Value(true));
    EXPECT_EQ(at(watched(r, "Canvas/Hud/FuelPanel"), "active"), Value(true));
    EXPECT_EQ(at(watched(r, "Canvas/Hud/MiniMap"), "active"), Value(c.miniMap));
  }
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
