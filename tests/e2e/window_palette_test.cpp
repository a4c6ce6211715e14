// The route palettes on the screen: level 5 opens in the rain with a turn 40 m ahead, its arrows on
// the road. Shot with the arrows on and off, the arrows' pixels keep 3:1 against the road under
// them for every simulated viewer in each deficiency-safe palette; the game's own blue does not.
#include <gtest/gtest.h>

#include "game/camera/RoutePalette.h"
#include "platform/render/virtual_display.h"
#include "tests/e2e/run_game.h"

namespace gs::e2e {
namespace {

PixelImage shot(const std::string& dir, int palette, int arrows) {
  std::string name = "p" + std::to_string(palette) + "a" + std::to_string(arrows);
  std::string png = dir + "/" + name + ".png";
  std::string s =
      script(dir, "frames 1\ncall GameControl.objectiveok\ncall GameControl.ButtonControl\nframes 90\n");
  RunResult r = runProgram({"--window",     "1280x720",
                            "--seed",       "1",
                            "--data-dir",   dir + "/" + name,
                            "--scene",      "5",
                            "--set-pref",   "levelno=5",
                            "--set-pref",   "vehicle=0",
                            "--set-pref",   "palette=" + std::to_string(palette),
                            "--set-pref",   "routearrows=" + std::to_string(arrows),
                            "--script",     s,
                            "--screenshot", png});
  EXPECT_EQ(r.status, 0) << r.stderrText;
  PixelImage img;
  EXPECT_TRUE(readPng(png, img)) << png;
  return img;
}

TEST(WindowPalette, TheSafePalettesArrowsKeepThreeToOneOnTheRoadForEveryViewer) {
  static VirtualDisplay display;
  if (!display.ok()) GTEST_SKIP() << display.error();
  std::string dir = freshDir("window_palette");
  for (int palette : {0, 1, 2, 3}) {
    PixelImage with = shot(dir, palette, 1), without = shot(dir, palette, 0);
    float worst = 99;
    for (ColourVision::Deficiency d : ColourVision::kAll) {
      ShotContrast c = arrowsContrast(with, without, d);
      ASSERT_GT(c.pixels, 200u) << "palette " << palette << ": the arrows are not in view";
      worst = std::min(worst, c.median);
      if (palette > 0) {
        EXPECT_GE(c.median, kPaletteMinContrast) << "palette " << palette << ", " << ColourVision::name(d);
      }
    }
    if (palette == 0) {
      EXPECT_LT(worst, kPaletteMinContrast) << "the game's own blue is the reason for the others";
    }
  }
}

}  // namespace
}  // namespace gs::e2e
