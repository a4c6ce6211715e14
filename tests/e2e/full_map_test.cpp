// The full-screen map in the real game, headless: opened from the HUD's map button (or the M key)
// it pauses the level over the bus; its close button brings the game back.
#include <gtest/gtest.h>

#include "tests/e2e/run_game.h"

namespace gs::e2e {
namespace {

RunResult runMap(const std::string& name, const std::string& steps) {
  std::string dir = freshDir(name);
  std::string path = dir + "/map.txt";
  writeFile(path, "frames 1\ncall GameControl.objectiveok\ncall GameControl.ButtonControl\nwait 1\n" + steps);
  return runGame({"--data-dir", dir + "/data", "--scene", "5", "--set-pref", "levelno=1", "--script", path,
                  "--watch", "Cameras/MapCamera", "--watch", "Cameras/FollowCamera", "--watch", "Canvas/Hud",
                  "--watch", "Canvas/MapClose", "--watch", "TimeerScript.sec"});
}

TEST(FullMap, TheMapButtonPausesTheLevelAndTheCloseButtonResumesIt) {
  auto open = runMap("map-open", "click Canvas/Hud/MapButton\nwait 2\n");
  ASSERT_EQ(open.status, 0) << open.stderrText;
  EXPECT_EQ(at(watched(open, "Cameras/MapCamera"), "active"), Value(true));
  EXPECT_EQ(at(watched(open, "Cameras/FollowCamera"), "active"), Value(false));
  EXPECT_EQ(at(watched(open, "Canvas/Hud"), "active"), Value(false));
  EXPECT_EQ(at(watched(open, "Canvas/MapClose"), "active"), Value(true));
  EXPECT_EQ(at(open.dump, "timeScale"), Value(0.0));

  auto closed = runMap("map-closed", "key M\nwait 2\nkey M\nwait 1\n");
  ASSERT_EQ(closed.status, 0) << closed.stderrText;
  EXPECT_EQ(at(watched(closed, "Cameras/MapCamera"), "active"), Value(false));
  EXPECT_EQ(at(watched(closed, "Cameras/FollowCamera"), "active"), Value(true));
  EXPECT_EQ(at(watched(closed, "Canvas/Hud"), "active"), Value(true));
  EXPECT_EQ(at(closed.dump, "timeScale"), Value(1.0));
  // The fuel stood still while the map was up: about 2 s of the 4 s run went by.
  double spent = at(closed.dump, "time").asNumber();
  EXPECT_LT(spent, 3.5) << "scaled time";
}

}  // namespace
}  // namespace gs::e2e
