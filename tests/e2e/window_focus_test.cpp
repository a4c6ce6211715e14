// A scripted window run on an X server without a window manager: another client's window taking
// the focus (a second game, a screenshot tool, a test beside it) does not pause the level. The
// script is the run's only player; a played window still pauses when it loses the focus.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/io/json.h"
#include "platform/render/virtual_display.h"
#include "tests/e2e/run_game.h"

namespace gs::e2e {
namespace {

TEST(WindowFocus, AnotherWindowTakingTheFocusDoesNotPauseAScriptedLevel) {
  static VirtualDisplay display;  // a fresh Xvfb when there is no display: no window manager
  if (!display.ok()) GTEST_SKIP() << display.error();
  std::string dir = freshDir("window_focus");
  std::string steps =
      script(dir, "frames 1\ncall GameControl.objectiveok\ncall GameControl.ButtonControl\nwait 4\n");
  std::string game = std::string(GS_BINARY) + " --window 480x320 ";
  std::string level = game + "--data-dir " + dir + "/a --scene 5 --set-pref levelno=1 --script " + steps +
                      " --seconds 6 --watch Canvas/PauseDialog --dump " + dir + "/a.json";
  std::string other = game + "--data-dir " + dir + "/b --scene 1 --seconds 1";
  std::string cmd =
      "(" + level + " >/dev/null 2>" + dir + "/a.err & sleep 2; " + other + " >/dev/null 2>&1; wait)";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  Value dump = parseJsonFile(dir + "/a.json");
  EXPECT_EQ(at(at(at(dump, "watch"), "Canvas/PauseDialog"), "active"), Value(false));
  EXPECT_EQ(at(dump, "timeScale"), Value(1.0));
}

}  // namespace
}  // namespace gs::e2e
