// The mirrors and the reversing view in whole-game runs: which views are on in each camera view
// and gear (headless, from the dump's camera watch), the saved setting, and in a real window the
// rear view's picture while the bus backs out of a bay.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "platform/io/scene_file.h"
#include "platform/render/png.h"
#include "platform/render/virtual_display.h"
#include "platform/ui/ui_layout.h"
#include "tests/e2e/bay_content.h"
#include "tests/e2e/run_game.h"

namespace gs::e2e {
namespace {

// One frame lets the scene start before the objective dialog is confirmed and the buttons scheme
// is chosen; the 20 frames after that let the game run on before anything is read. The text ends
// in a newline because the cases append their own commands straight to it.
const std::string kStart =
    "frames 1\ncall GameControl.objectiveok\ncall GameControl.ButtonControl\nframes 20\n";

// Builds the expected mirror list as a JSON array of strings. The order given here counts, since
// the lists are compared as text; an empty list stands for no view on at all.
Value names(std::initializer_list<const char*> list) {
  Value v = Value::array({});
  for (const char* n : list) v.push(Value(std::string(n)));
  return v;
}

// One run of the table: `prefs` holds "name=value" texts that each get their own --set-pref,
// `script` is the whole script including kStart, and `main` and `mirrors` are what the camera
// watch must report at the end.
struct ViewCase {
  const char* what;
  std::vector<std::string> prefs;
  std::string script;
  const char* main;
  Value mirrors;
};

// Runs the game once per case and compares the final camera state. The table pins two rules:
// reversing replaces the strip in the chase view but only the interior mirror in the cockpit, and
// the rear view still comes on when the mirrors setting is 0.
TEST(Mirrors, EachViewShowsItsMirrorsAndReversingSwapsInTheRearView) {
  const std::string manual = "transmission=2";
  const ViewCase cases[] = {
      {"chase view", {}, kStart, "chase", names({"strip"})},
      {"cockpit view",
       {},
       kStart + "call CameraController.CamBtnClick\nframes 5\n",
       "cockpit",
       names({"left", "right", "interior"})},
      {"top view: no mirrors",
       {},
       kStart + "call CameraController.CamBtnClick\ncall CameraController.CamBtnClick\n"
                "call CameraController.CamBtnClick\ncall CameraController.CamBtnClick\nframes 5\n",
       "top",
       names({})},
      {"brake reversing a standing bus", {}, kStart + "keydown Down\nwait 2\n", "chase", names({"rear"})},
      {"back to driving forward",
       {},
       kStart + "keydown Down\nwait 2\nkeyup Down\nkeydown Up\nwait 2\n",
       "chase",
       names({"strip"})},
      {"reversing in the cockpit keeps the wing mirrors",
       {},
       kStart + "call CameraController.CamBtnClick\nkeydown Down\nwait 2\n",
       "cockpit",
       names({"left", "right", "rear"})},
      {"gear R of the manual gearbox, standing",
       {manual},
       kStart + "click Canvas/Hud/Controls/Gear/ReverseActive\nframes 5\n",
       "chase",
       names({"rear"})},
      {"gear D again",
       {manual},
       kStart + "click Canvas/Hud/Controls/Gear/ReverseActive\nframes 5\n"
                "click Canvas/Hud/Controls/Gear/DriveActive\nframes 5\n",
       "chase",
       names({"strip"})},
      {"mirrors off", {"mirrors=0"}, kStart, "chase", names({})},
      {"mirrors off, reversing", {"mirrors=0"}, kStart + "keydown Down\nwait 2\n", "chase", names({"rear"})},
  };
  // Numbers the data directories, so preferences saved by one case cannot reach the next.
  int n = 0;
  for (const ViewCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string dir = freshDir("mirror_views_" + std::to_string(n++));
    std::vector<std::string> args{"--data-dir", dir,         "--scene",  "5",
                                  "--set-pref", "levelno=1", "--script", script(dir, c.script),
                                  "--watch",    "camera",    "--watch",  "MirrorViews.reversing"};
    for (const std::string& p : c.prefs) args.insert(args.end(), {"--set-pref", p});
    RunResult r = runGame(args);
    ASSERT_EQ(r.status, 0) << r.stderrText;
    const Value& camera = watched(r, "camera");
    EXPECT_EQ(at(camera, "main").asString(), c.main) << camera.toString();
    EXPECT_EQ(at(camera, "mirrors").toString(), c.mirrors.toString());
    // The expected reversing flag is derived from the expected list: {"left", "right", "rear"}
    // gives true, {"strip"} gives false. A new case therefore needs no separate field for it.
    const bool rear = c.mirrors.toString().find("rear") != std::string::npos;
    EXPECT_EQ(watched(r, "MirrorViews.reversing").asBool(), rear);
  }
}

// Three separate runs, each with its own data directory: no setting given, the switch pressed once
// in the settings dialog, and a stored number outside the range.
TEST(Mirrors, TheSettingIsWrittenWithTheOtherDefaultsAndAnUnknownValueIsReportedAndKept) {
  std::string dir = freshDir("mirrors_default");
  RunResult first = runGame({"--data-dir", dir, "--scene", "1", "--seconds", "0.5"});
  ASSERT_EQ(first.status, 0) << first.stderrText;
  EXPECT_EQ(pref(first, "mirrors").asNumber(), 1);
  EXPECT_EQ(pref(first, "shadows").asNumber(), 1) << "written beside the other settings";
  // The settings' switch turns them off, and its indicators say so.
  std::string sw = freshDir("mirrors_switch");
  RunResult off =
      runGame({"--data-dir", sw, "--scene", "1", "--script",
               script(sw,
                      "frames 2\ncall MainMenuScipt.SettngBtn\nframes 2\ncall GameSettings.MirrorsNext\n"
                      "frames 2\n"),
               "--watch", "Canvas/SettingsDialog/Aids/Mirrors/Toggle/Off"});
  ASSERT_EQ(off.status, 0) << off.stderrText;
  EXPECT_EQ(pref(off, "mirrors").asNumber(), 0);
  EXPECT_EQ(at(watched(off, "Canvas/SettingsDialog/Aids/Mirrors/Toggle/Off"), "active"), Value(true));

  std::string bad = freshDir("mirrors_bad");
  RunResult r = runGame({"--data-dir", bad, "--set-pref", "mirrors=5", "--scene", "5", "--set-pref",
                         "levelno=1", "--script", script(bad, kStart), "--watch", "camera"});
  ASSERT_EQ(r.status, 0) << r.stderrText;
  const std::string line = "mirrors 5 is not a choice of this game (0 to 1); using 1";
  // The second search starts one character past the first hit, so it finds only a repeat. If the
  // line is missing, npos + 1 wraps to 0 and the search covers the whole text again, so only the
  // first expectation fails.
  const size_t found = r.stderrText.find(line);
  EXPECT_NE(found, std::string::npos) << r.stderrText;
  EXPECT_EQ(r.stderrText.find(line, found + 1), std::string::npos) << "reported once";
  // The strip shows that the run really used the fallback 1, while the preference checked next
  // still holds 5.
  EXPECT_EQ(at(watched(r, "camera"), "mirrors").toString(), names({"strip"}).toString());
  EXPECT_EQ(pref(r, "mirrors").asNumber(), 5) << "the saved value is left as it was";
}

// A word stops the program with an error status, unlike the whole number 5 above, which is
// accepted, reported and replaced by the default during the run.
TEST(Mirrors, AFloatOrWordForTheSettingIsRefusedOnTheCommandLine) {
  std::string dir = freshDir("mirrors_flag");
  RunResult r = runGame({"--data-dir", dir, "--set-pref", "mirrors=on", "--seconds", "0.1"}, false);
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.stderrText.find("--set-pref mirrors: \"on\" is not a whole number"), std::string::npos)
      << r.stderrText;
}

// A pixel rectangle whose x1 and y1 are exclusive, as the loops in lookAt read it.
struct Rect {
  int x0, y0, x1, y1;
};

// Pixels of the rear view's picture: the guide lines' cyan edges and red crossbar, and the
// scene's own colours.
struct RearPicture {
  // Each pixel lands in exactly one of cyan, red and scene, so the three add up to total.
  int cyan = 0, red = 0, scene = 0, total = 0;
  int bins = 0;  // coarse colours covering at least 2 % of the picture
};

// Where the gameplay scene draws an object of the HUD on a window of this size, in pixels (y down).
Rect drawnAt(const char* path, Vec2 screen) {
  // Lays the scene out in an engine of the test's own, apart from the game process. The object and
  // all its parents are switched on first, so the result does not depend on what the scene file
  // leaves hidden. If there is no layout, the zero rectangle fails the caller's width check.
  Engine engine;
  SceneFile::load(std::string(GS_CONTENT_DIR) + "/scenes/gameplay.json").build(engine);
  for (SceneObject* o = engine.find(path, true); o; o = o->parent()) o->setActive(true);
  std::optional<UiNode> n = layoutOne(engine.find(path, true), screen);
  if (!n) return {0, 0, 0, 0};
  std::array<Vec2, 4> c = corners(n->rect);
  for (Vec2& p : c) p = n->toScreen.apply(p);
  const UiRect r = boundsOf(c);
  // Rounds inwards so that partly covered edge pixels stay out: 10.3 to 50.7 becomes 11 to 50,
  // which reads pixels 11 to 49.
  return {static_cast<int>(std::ceil(r.min.x)), static_cast<int>(std::ceil(r.min.y)),
          static_cast<int>(r.max.x), static_cast<int>(r.max.y)};
}

// Sorts the pixels of `r` by colour. The rectangle must lie inside the image, as the pixel index
// is not checked, and must not be empty: with a total of 0 every bin would pass the 2 % test.
RearPicture lookAt(const PixelImage& img, Rect r) {
  RearPicture p;
  std::vector<int> bin(64, 0);
  for (int y = r.y0; y < r.y1; ++y)
    for (int x = r.x0; x < r.x1; ++x) {
      const uint8_t* px = &img.rgba[(static_cast<size_t>(y) * img.width + x) * 4];
      int R = px[0], G = px[1], B = px[2];
      ++p.total;
      if (R < 110 && G > 180 && B > 225) {
        ++p.cyan;
      } else if (R > 200 && G < 70 && B < 60) {
        ++p.red;
      } else {
        ++p.scene;
        // Four levels per channel make 64 bins: colour (200, 130, 70) has levels 3, 2 and 1 and
        // goes to bin 48 + 8 + 1 = 57.
        ++bin[(R / 64) * 16 + (G / 64) * 4 + B / 64];
      }
    }
  // Multiplying by 50 tests for 2 % without fractions: of 40000 pixels a bin needs 800. Guide line
  // pixels count in the total but fill no bin.
  for (int b : bin) p.bins += b * 50 >= p.total;
  return p;
}

TEST(MirrorsWindow, BackingOutOfABayTheRearViewShowsTheGuideLinesAndWhatStandsBehind) {
  static VirtualDisplay display;
  if (!display.ok()) GTEST_SKIP() << display.error();
  std::string dir = freshDir("mirrors_window");
  // Standing in the first bay facing the wrong way, so the bay does not start boarding.
  std::string s = script(dir, kStart + "keydown Down\nwait 1.5\n");
  // The script never releases Down, so the bus is still reversing when it ends and the rear view
  // is there for the screenshot.
  RunResult r =
      runProgram({"--window", "1280x720", "--content", bayContent(dir, 270), "--data-dir", dir + "/data",
                  "--scene", "5", "--set-pref", "levelno=1", "--script", s, "--screenshot", dir + "/rear.png",
                  "--watch", "camera", "--dump", dir + "/dump.json"});
  ASSERT_EQ(r.status, 0) << r.stderrText;
  PixelImage img;
  ASSERT_TRUE(readPng(dir + "/rear.png", img));
  // drawnAt computes its rectangle for a 1280x720 window, so the picture must have that width for
  // the pixels to match.
  ASSERT_EQ(img.width, 1280);
  // The rear view's picture on the HUD.
  const Rect view = drawnAt("Canvas/Hud/Mirrors/Rear/Frame/View", {1280, 720});
  ASSERT_GT(view.x1 - view.x0, 300) << "the rear view's picture is drawn at full size on this window";
  RearPicture rear = lookAt(img, view);
  EXPECT_GT(rear.cyan, 400) << "the guide lines of the bus's path";
  EXPECT_GT(rear.red, 100) << "the crossbar a metre behind the bus";
  EXPECT_GT(rear.scene, rear.total / 2) << "the picture is mostly what stands behind";
  EXPECT_GE(rear.bins, 3) << "road, kerb and what stands beside it, not one flat colour";
  // The same place in the chase view above the bus shows no guide lines: they are the rear
  // view's alone.
  RearPicture beside = lookAt(img, {40, 420, 300, 520});
  // The region holds 260 x 100 = 26000 pixels; the limit leaves room for a few stray scene pixels
  // that happen to pass as cyan.
  EXPECT_LT(beside.cyan, 20);
}

}  // namespace
}  // namespace gs::e2e
