// The whole game played with the keyboard alone, and again with a gamepad's buttons alone: the
// focus moves with the arrows (d-pad), Return (A) presses it, Escape (B) is the back key. From the
// start-up screen into career level 3, driven, paused, resumed, restarted, out to the main menu
// and quit through the exit dialog.
#include <gtest/gtest.h>

#include <regex>

#include "tests/e2e/run_game.h"

namespace gs::e2e {
namespace {

// Each leg leaves the game on the screen its name says.
const char* kToLevel3 =
    "wait 3\n"
    "key Return\nframes 3\n"                      // main menu: the focus starts on play
    "key Return\nframes 3\n"                      // mode: play (career)
    "key Right\nframes 2\nkey Right\nframes 2\n"  // levels: from 1 across to 3
    "key Return\nframes 3\n"                      // level 3
    "key Return\nwait 2\n";                       // garage: drive
const char* kObjectiveAndScheme = "key Return\nframes 3\nkey Return\nframes 2\n";  // OK, then buttons
const char* kDrive = "keydown Up\nwait 3\nkeyup Up\n";
const char* kPauseResume = "key Escape\nframes 3\nkey Return\nwait 1\n";
const char* kRestart = "key Escape\nframes 3\nkey Right\nframes 2\nkey Return\nwait 2\n";
const char* kToMainMenu =
    "key Escape\nframes 3\nkey Right\nframes 2\nkey Right\nframes 2\nkey Return\nwait 1\n";
const char* kQuit =
    "key Escape\nframes 3\nkey Left\nframes 2\nkey Return\nframes 5\n";  // exit dialog: no, left to yes

// The same presses from a gamepad: A, B and the d-pad; the stick drives.
std::string onGamepad(std::string s) {
  for (auto [key, pad] : {std::pair{"key Return", "pad a"},
                          {"key Escape", "pad b"},
                          {"key Right", "pad dpright"},
                          {"key Left", "pad dpleft"}})
    s = std::regex_replace(s, std::regex(key), pad);
  return std::regex_replace(s, std::regex("keydown Up\nwait 3\nkeyup Up\n"), "stick 0.3\nwait 3\nstick 0\n");
}

// Ends with the script, or for a script that quits at the latest after `seconds`.
RunResult play(const std::string& name, const std::string& script, const char* seconds = nullptr) {
  std::string dir = freshDir(name);
  writeFile(dir + "/s.txt", script);
  std::vector<std::string> args = {"--data-dir",       dir + "/data", "--set-pref",
                                   "unlocklevelno3=1", "--script",    dir + "/s.txt"};
  for (const char* w :
       {"Canvas/PauseDialog", "Canvas/ObjectiveDialog", "Canvas/ControlDialog",
        "Canvas/Hud/Controls/SteerButtons", "Constants.starttime", "VehicleInputBridge.forwardInput"})
    args.insert(args.end(), {"--watch", w});
  if (seconds) args.insert(args.end(), {"--seconds", seconds});
  return runGame(args);
}

bool shown(const RunResult& r, const char* path) { return at(watched(r, path), "active") == Value(true); }

TEST(KeysOnly, DrivingPauseAndResumeInLevel3) {
  auto r = play("keys_drive", std::string(kToLevel3) + kObjectiveAndScheme + kDrive + kPauseResume +
                                  "keydown Up\nwait 1\n");
  ASSERT_EQ(r.status, 0) << r.stderrText;
  EXPECT_EQ(at(r.dump, "scene"), Value(5));
  EXPECT_EQ(at(at(r.dump, "prefs"), "levelno"), Value(3));
  EXPECT_FALSE(shown(r, "Canvas/ObjectiveDialog"));
  EXPECT_FALSE(shown(r, "Canvas/ControlDialog"));
  EXPECT_TRUE(shown(r, "Canvas/Hud/Controls/SteerButtons"))
      << "the control dialog's focus starts on the buttons scheme";
  EXPECT_FALSE(shown(r, "Canvas/PauseDialog")) << "Return on the pause dialog resumes";
  EXPECT_EQ(at(r.dump, "timeScale"), Value(1.0));
  EXPECT_EQ(watched(r, "Constants.starttime"), Value(true));
  EXPECT_EQ(watched(r, "VehicleInputBridge.forwardInput"), Value(1.0));
}

TEST(KeysOnly, RestartFromThePauseDialogStartsTheLevelAfresh) {
  auto r = play("keys_restart",
                std::string(kToLevel3) + kObjectiveAndScheme + kDrive + kRestart + "key Return\nframes 3\n");
  ASSERT_EQ(r.status, 0) << r.stderrText;
  EXPECT_EQ(at(r.dump, "scene"), Value(5));
  EXPECT_FALSE(shown(r, "Canvas/ObjectiveDialog"));
  EXPECT_TRUE(shown(r, "Canvas/ControlDialog")) << "a fresh scene: objective, then the scheme";
  EXPECT_FALSE(shown(r, "Canvas/PauseDialog"));
  EXPECT_EQ(watched(r, "Constants.starttime"), Value(false));
  EXPECT_EQ(at(r.dump, "timeScale"), Value(1.0));
}

TEST(KeysOnly, FromStartUpToQuittingWithKeysAloneAndWithAGamepadAlone) {
  std::string keys = std::string(kToLevel3) + kObjectiveAndScheme + kDrive + kPauseResume + kRestart +
                     kObjectiveAndScheme + kToMainMenu + kQuit;
  for (const auto& [name, script] : {std::pair{"keys_all", keys}, {"pad_all", onGamepad(keys)}}) {
    SCOPED_TRACE(name);
    auto r = play(name, script, "60");
    ASSERT_EQ(r.status, 0) << r.stderrText;
    EXPECT_EQ(at(r.dump, "scene"), Value(1)) << "quit from the main menu's exit dialog";
    EXPECT_LT(at(r.dump, "frames").asNumber(), 60 * 60) << "the yes button quit before the time ran out";
    EXPECT_EQ(at(r.dump, "timeScale"), Value(1.0));
    EXPECT_EQ(at(r.dump, "listenerVolume"), Value(1.0));
    EXPECT_EQ(at(at(r.dump, "prefs"), "levelno"), Value(3));
  }
}

TEST(KeysOnly, KeysPressHudButtonsOnlyWhereATouchWouldReachThem) {
  auto level = [](const std::string& name, const std::string& script) {
    std::string dir = freshDir(name);
    writeFile(dir + "/s.txt", script);
    return runGame({"--data-dir", dir + "/data", "--scene", "5", "--set-pref", "levelno=1", "--watch",
                    "tag:Player", "--watch", "VehicleInputBridge.forwardInput", "--watch",
                    "Constants.starttime", "--watch", "Canvas/ControlDialog", "--script", dir + "/s.txt"});
  };
  // The accelerator held under the objective dialog does nothing; it presses once the pedal is free.
  auto covered = level("hud_covered", "frames 2\nkeydown Up\nwait 2\n");
  ASSERT_EQ(covered.status, 0) << covered.stderrText;
  EXPECT_EQ(watched(covered, "VehicleInputBridge.forwardInput"), Value(0.0));
  auto freed = level("hud_freed", "frames 2\nkeydown Up\nwait 2\nkey Return\nframes 3\nkey Return\nwait 1\n");
  ASSERT_EQ(freed.status, 0) << freed.stderrText;
  EXPECT_EQ(watched(freed, "VehicleInputBridge.forwardInput"), Value(1.0))
      << "the key still held presses the pedal";
  // The scheme keys under the pause dialog choose nothing.
  auto paused =
      level("hud_paused", "frames 2\nkey Return\nframes 3\nkey Escape\nframes 2\nkey 3\nframes 2\n");
  ASSERT_EQ(paused.status, 0) << paused.stderrText;
  EXPECT_EQ(watched(paused, "Constants.starttime"), Value(false));
  EXPECT_EQ(at(watched(paused, "Canvas/ControlDialog"), "active"), Value(true));
}

TEST(KeysOnly, TheSettingsDialogTogglesAndItsSliderStepWithKeys) {
  std::string dir = freshDir("keys_settings");
  writeFile(
      dir + "/s.txt",
      "frames 2\nkey Down\nframes 2\nkey Return\nframes 3\n"  // menu: down to settings, open
      "key Tab\nframes 2\nkey Return\nframes 2\n"             // past the effects volume to the sound switch
      // down the switches and the render scale to the tilt sensitivity
      "key Down\nframes 2\nkey Down\nframes 2\nkey Down\nframes 2\nkey Down\nframes 2\nkey Down\nframes 2\n"
      "key Right\nframes 2\nkey Right\nframes 2\n"    // tilt sensitivity up two steps
      "key Down\nframes 2\nkey Return\nframes 3\n");  // done
  auto r = runGame({"--data-dir", dir + "/data", "--scene", "1", "--watch", "Canvas/SettingsDialog",
                    "--script", dir + "/s.txt"});
  ASSERT_EQ(r.status, 0) << r.stderrText;
  EXPECT_EQ(at(at(r.dump, "prefs"), "sounds"), Value(1)) << "switched from its default";
  EXPECT_NEAR(at(at(r.dump, "prefs"), "tiltsens").asNumber(), 1.15, 1e-4);
  EXPECT_EQ(at(watched(r, "Canvas/SettingsDialog"), "active"), Value(false));
}

}  // namespace
}  // namespace gs::e2e
