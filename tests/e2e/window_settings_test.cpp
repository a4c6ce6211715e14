// The render scale chosen in the settings dialog, in a real window: saved at once, taken up by the
// renderer at once, and used again by the next run.
#include <gtest/gtest.h>

#include "platform/io/json.h"
#include "platform/render/virtual_display.h"
#include "tests/e2e/run_game.h"

namespace gs::e2e {
namespace {

RunResult runWindow(const std::string& dir, const std::vector<std::string>& more) {
  std::vector<std::string> args{"--window", "640x360",   "--data-dir", dir + "/data",     "--scene",
                                "1",        "--verbose", "--dump",     dir + "/dump.json"};
  args.insert(args.end(), more.begin(), more.end());
  RunResult r = runProgram(args);
  r.dump = parseJsonFile(dir + "/dump.json");
  return r;
}

TEST(WindowRenderScale, ChosenWithKeysItIsSavedAppliedAndKept) {
  static VirtualDisplay display;
  if (!display.ok()) GTEST_SKIP() << display.error();
  std::string dir = freshDir("window_render_scale");
  // Menu: down to settings, open; past the effects volume, down the switches to the render scale.
  std::string s = script(dir,
                         "frames 2\nkey Down\nframes 2\nkey Return\nframes 3\nkey Tab\nframes 2\n"
                         "key Down\nframes 2\nkey Down\nframes 2\nkey Down\nframes 2\nkey Down\nframes 2\n"
                         "key Return\nframes 3\n");
  RunResult first = runWindow(dir, {"--script", s, "--seconds", "3"});
  ASSERT_EQ(first.status, 0) << first.stderrText;
  EXPECT_FLOAT_EQ(static_cast<float>(at(at(first.dump, "prefs"), "renderscale").asNumber()), 0.5f);
  size_t automatic = first.stderrText.find("render scale: automatic");
  size_t half = first.stderrText.find("render scale: 50 %");
  ASSERT_NE(automatic, std::string::npos) << first.stderrText;
  EXPECT_NE(half, std::string::npos) << "the renderer did not take the new scale up";
  EXPECT_GT(half, automatic);

  RunResult second = runWindow(dir, {"--seconds", "1"});
  ASSERT_EQ(second.status, 0) << second.stderrText;
  EXPECT_NE(second.stderrText.find("render scale: 50 %"), std::string::npos) << second.stderrText;
  EXPECT_EQ(second.stderrText.find("render scale: automatic"), std::string::npos)
      << "the saved scale was not used";
}

}  // namespace
}  // namespace gs::e2e
