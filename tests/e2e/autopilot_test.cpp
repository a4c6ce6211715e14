// The autopilot plays what a player plays: free drive (it tours the town), a career level with the
// manual gearbox (it works the selector: reverse to back off, drive to go on), and a turn round
// in a narrow street.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/e2e/run_game.h"

namespace gs::e2e {
namespace {

const char* const kGears[] = {"transmission=1", "transmission=2"};

std::vector<double> busAt(const RunResult& r) {
  const Value& p = at(watched(r, "tag:Player"), "position");
  if (!p.isArray()) return {0, 0, 0};
  return {p.items()[0].asNumber(), p.items()[1].asNumber(), p.items()[2].asNumber()};
}

TEST(Autopilot, ToursTheTownInFreeDriveWithEitherGearbox) {
  for (const char* gears : kGears) {
    SCOPED_TRACE(gears);
    std::vector<double> where[2];
    int i = 0;
    for (int seconds : {40, 100}) {
      std::string dir = freshDir("ap_free");
      auto r = runGame(
          {"--autopilot", "--data-dir", dir + "/data", "--scene", "2", "--set-pref", gears, "--watch",
           "tag:Player", "--watch", "ModeSelection.FreeMoode", "--watch", "Constants.LevelOver", "--script",
           script(dir, "frames 2\nclick Canvas/Free\nclick Canvas/Play\nframes 3\nclick Canvas/Play\nwait " +
                           std::to_string(seconds) + "\n")});
      ASSERT_EQ(r.status, 0) << r.stderrText;
      EXPECT_EQ(watched(r, "ModeSelection.FreeMoode"), Value(true));
      EXPECT_EQ(watched(r, "Constants.LevelOver"), Value(false));
      where[i++] = busAt(r);
    }
    double moved = std::hypot(where[1][0] - where[0][0], where[1][2] - where[0][2]);
    EXPECT_GT(moved, 150) << "a minute of driving, not standing";
    EXPECT_NEAR(where[1][1], 0, 0.5) << "on the ground";
  }
}

// A career level under the autopilot to its end, with these saved keys and watches besides the
// complete dialog.
RunResult careerRun(const char* name, const std::vector<std::string>& prefs, const char* seed,
                    const std::vector<std::string>& watches) {
  std::string dir = freshDir(name);
  std::vector<std::string> args = {"--autopilot",
                                   "--data-dir",
                                   dir + "/data",
                                   "--scene",
                                   "5",
                                   "--seed",
                                   seed,
                                   "--seconds",
                                   "900",
                                   "--until",
                                   "Constants.LevelOver=true",
                                   "--watch",
                                   "Canvas/LevelComplete"};
  for (const auto& p : prefs) args.insert(args.end(), {"--set-pref", p});
  for (const auto& w : watches) args.insert(args.end(), {"--watch", w});
  return runGame(args);
}

// Level 10 with the second bus needs the bus to back off on the way: with the manual gearbox that
// takes reverse gear (without it the run ran dry standing at 2,56).
TEST(Autopilot, CompletesACareerLevelWithTheManualGearbox) {
  auto r =
      careerRun("ap_manual", {"levelno=10", "vehicle=1", "transmission=2"}, "102", {"Autopilot.stopError"});
  ASSERT_EQ(r.status, 0) << r.stderrText;
  EXPECT_EQ(at(watched(r, "Canvas/LevelComplete"), "active"), Value(true));
  EXPECT_LT(watched(r, "Autopilot.stopError").asNumber(), 4) << "the body stood in the bay";
}

// Level 14's first bay (Headquarters) lies between the cantonment's wall and the stop's waiting
// passengers, and the way on is back the way the bus came. The armoured bus turns round there in
// legs on the street: on full lock over the verge it ran into the wall, and backing off from it
// struck a waiting passenger, which failed the level.
TEST(Autopilot, TurnsRoundOnTheStreetBetweenAWallAndTheWaitingPassengers) {
  auto r = careerRun("ap_turn", {"levelno=14", "vehicle=3"}, "144",
                     {"Autopilot.turnRounds", "Autopilot.turnOverrun"});
  ASSERT_EQ(r.status, 0) << r.stderrText;
  EXPECT_EQ(at(watched(r, "Canvas/LevelComplete"), "active"), Value(true));
  EXPECT_GE(watched(r, "Autopilot.turnRounds").asNumber(), 1);
  EXPECT_LT(watched(r, "Autopilot.turnOverrun").asNumber(), 0.05) << "metres beyond the road's paved strip";
}

}  // namespace
}  // namespace gs::e2e
