// Saved choices the content does not have must not break the gameplay scene.
#include <gtest/gtest.h>

#include "tests/e2e/run_game.h"

namespace gs::e2e {
namespace {

// Levels count from 1 and buses from 0, so the fallbacks are level 1 and bus 0. Only the bad
// choice is replaced: levelno=2 with vehicle=42 keeps level 2 and changes just the bus.
TEST(SavedRange, LevelOrBusOutOfRangeFallsBackToTheFirstWithALogLine) {
  struct Case {
    std::vector<std::string> prefs;
    std::string logLine;
    int level, bus;
  };
  const Case cases[] = {
      {{"levelno=99"}, "levelno 99 is not a level of this game", 1, 0},
      {{"levelno=0"}, "levelno 0 is not a level of this game", 1, 0},
      {{"levelno=2", "vehicle=42"}, "vehicle 42 is not a bus of this game", 2, 0},
      {{"levelno=3", "vehicle=-1"}, "vehicle -1 is not a bus of this game", 3, 0},
  };
  for (const Case& c : cases) {
    // The name is the same for each case, which empties the folder. A vehicle or level saved by
    // one case therefore cannot reach the next.
    std::string dir = freshDir("range");
    std::vector<std::string> args = {"--data-dir", dir,
                                     "--scene",    "5",
                                     "--seconds",  "1",
                                     "--watch",    "tag:Player",
                                     "--watch",    "LevelManager.LevelNumber",
                                     "--watch",    "VehicleManager.vNo"};
    for (auto& p : c.prefs) args.insert(args.end(), {"--set-pref", p});
    auto r = runGame(args);
    ASSERT_EQ(r.status, 0) << r.stderrText;
    EXPECT_NE(r.stderrText.find(c.logLine), std::string::npos) << r.stderrText;
    const Value* watch = r.dump.find("watch");
    // Stops the test before the pointer is used below.
    ASSERT_NE(watch, nullptr);
    EXPECT_EQ(*watch->find("LevelManager.LevelNumber"), Value(c.level));
    EXPECT_EQ(*watch->find("VehicleManager.vNo"), Value(c.bus));
    // Correct numbers alone would not show that the fallback bus was really placed in the scene,
    // so the player object is checked too.
    EXPECT_FALSE(watch->find("tag:Player")->isNull()) << "a bus is on the road";
  }
}

}  // namespace
}  // namespace gs::e2e
