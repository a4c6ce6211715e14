// Saved choices the content does not have must not break the gameplay scene.
#include <gtest/gtest.h>

#include "tests/e2e/run_game.h"

namespace gs::e2e {
namespace {

// Only the key that is out of range falls back: levelno=2 with vehicle=42 plays level 2 with bus
// 0. The run must still exit with 0, as a bad saved choice is logged and not treated as bad input.
TEST(SavedRange, LevelOrBusOutOfRangeFallsBackToTheFirstWithALogLine) {
  struct Case {
    std::vector<std::string> prefs;
    std::string logLine;
    int level, bus;
  };
  // Levels count from 1 and buses from 0, so the fallbacks are 1 and 0. Both keys are tried above
  // and below their range.
  const Case cases[] = {
      {{"levelno=99"}, "levelno 99 is not a level of this game", 1, 0},
      {{"levelno=0"}, "levelno 0 is not a level of this game", 1, 0},
      {{"levelno=2", "vehicle=42"}, "vehicle 42 is not a bus of this game", 2, 0},
      {{"levelno=3", "vehicle=-1"}, "vehicle -1 is not a bus of this game", 3, 0},
  };
  for (const Case& c : cases) {
    // The same name each time empties the folder, so no case inherits the prefs of the one before.
    std::string dir = freshDir("range");
    std::vector<std::string> args = {"--data-dir", dir,
                                     "--scene",    "5",
                                     "--seconds",  "1",
                                     "--watch",    "tag:Player",
                                     "--watch",    "LevelManager.LevelNumber",
                                     "--watch",    "VehicleManager.vNo"};
    // Each pref needs its own flag, so two prefs add four arguments.
    for (auto& p : c.prefs) args.insert(args.end(), {"--set-pref", p});
    auto r = runGame(args);
    ASSERT_EQ(r.status, 0) << r.stderrText;
    EXPECT_NE(r.stderrText.find(c.logLine), std::string::npos) << r.stderrText;
    const Value* watch = r.dump.find("watch");
    ASSERT_NE(watch, nullptr);
    EXPECT_EQ(*watch->find("LevelManager.LevelNumber"), Value(c.level));
    EXPECT_EQ(*watch->find("VehicleManager.vNo"), Value(c.bus));
    EXPECT_FALSE(watch->find("tag:Player")->isNull()) << "a bus is on the road";
  }
}

// The driver aids out of range: the game plays with the defaults, says so once per key, and the
// saved values stay for the player to change.
TEST(SavedRange, AidsOutOfRangePlayTheDefaultsWithOneLineEachAndStaySaved) {
  std::string dir = freshDir("aids-range");
  // The level is a valid one, so the three aids are the only values to complain about.
  auto r = runGame({"--data-dir", dir, "--scene", "5", "--seconds", "1", "--set-pref", "levelno=2",
                    "--set-pref", "uiscale=3", "--set-pref", "palette=9", "--set-pref", "routearrows=2",
                    "--watch", "type:RouteArrows"});
  ASSERT_EQ(r.status, 0) << r.stderrText;
  for (const char* line : {"uiscale 3 is not a UI scale of this game (1, 1.25 or 1.5); using 1",
                           "palette 9 is not a choice of this game (0 to 3); using 0",
                           "routearrows 2 is not a choice of this game (0 to 1); using 1"}) {
    // The second search starts one character after the first hit, so it finds only a repeat. If
    // the line is missing, npos + 1 wraps to 0 and the search finds nothing again, so only the
    // first check fails.
    size_t at = r.stderrText.find(line);
    EXPECT_NE(at, std::string::npos) << line << "\n" << r.stderrText;
    EXPECT_EQ(r.stderrText.find(line, at + 1), std::string::npos) << "once: " << line;
  }
  const Value* prefs = r.dump.find("prefs");
  ASSERT_NE(prefs, nullptr);
  // The dump shows the saved 9 although the game played with 0: falling back must not write the
  // default over the player's value.
  EXPECT_EQ(*prefs->find("palette"), Value(9));
  EXPECT_EQ(*prefs->find("routearrows"), Value(2));
  EXPECT_EQ(*prefs->find("uiscale"), Value(3.0));
}

}  // namespace
}  // namespace gs::e2e
