// The autopilot plays what a player plays: free drive (it tours the town) and a career level
// with the manual gearbox (it works the selector: reverse to back off, drive to go on).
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

// Level 10 with the second bus needs the bus to back off on the way: with the manual gearbox that
// takes reverse gear (without it the run ran dry standing at 2,56).
TEST(Autopilot, CompletesACareerLevelWithTheManualGearbox) {
  std::string dir = freshDir("ap_manual");
  auto r = runGame({"--autopilot",
                    "--data-dir",
                    dir + "/data",
                    "--scene",
                    "5",
                    "--set-pref",
                    "levelno=10",
                    "--set-pref",
                    "vehicle=1",
                    "--set-pref",
                    "transmission=2",
                    "--seed",
                    "102",
                    "--seconds",
                    "900",
                    "--until",
                    "Constants.LevelOver=true",
                    "--watch",
                    "Canvas/LevelComplete",
                    "--watch",
                    "Autopilot.stopError"});
  ASSERT_EQ(r.status, 0) << r.stderrText;
  EXPECT_EQ(at(watched(r, "Canvas/LevelComplete"), "active"), Value(true));
  EXPECT_LT(watched(r, "Autopilot.stopError").asNumber(), 4) << "the body stood in the bay";
}

}  // namespace
}  // namespace gs::e2e
