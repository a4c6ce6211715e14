// A level driven end to end in the real game, headless: objective, control scheme, driving with
// the keyboard through the HUD's own buttons, pause and resume, the fuel clock and the failed
// level when the tank runs dry.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>

#include "tests/e2e/run_game.h"

namespace gs::e2e {
namespace {

// Launches the game once or twice per test, then judges it from the dump that runGame returns.
// Each script begins with one frame followed by the calls objectiveok and ButtonControl, so
// driving starts from the same point in each run. Three of the tests compare two runs that differ
// in one respect or in none, which avoids pinning exact positions or clock readings; the last
// checks a single run against fixed values. The exit status is asserted before any watched value
// is read, so a failed launch shows its stderr text first.
double num(const Value& v) { return v.asNumber(); }

// Returns the path so the call can sit inside the argument list: the file is written while the
// arguments are built, before the game starts. Tests that need two scripts give them different
// names in the same directory.
std::string script(const std::string& dir, const std::string& name, const std::string& text) {
  std::string path = dir + "/" + name;
  writeFile(path, text);
  return path;
}

TEST(LevelFlow, ObjectiveSchemeAndKeyboardDriveTheBusWhileTheFuelFalls) {
  std::string dir = freshDir("drive");
  auto r = runGame({"--data-dir",
                    dir + "/data",
                    "--scene",
                    "5",
                    "--set-pref",
                    "levelno=1",
                    "--set-pref",
                    "transmission=1",
                    "--watch",
                    "tag:Player",
                    "--watch",
                    "TimeerScript.sec",
                    "--watch",
                    "Canvas/ObjectiveDialog",
                    "--watch",
                    "Canvas/Hud/Controls/SteerButtons",
                    "--watch",
                    "Constants.starttime",
                    "--watch",
                    "VehicleInputBridge.forwardInput",
                    "--script",
                    script(dir, "drive.txt",
                           "frames 1\n"
                           "call GameControl.objectiveok\n"
                           "call GameControl.ButtonControl\n"
                           "keydown Up\n"
                           "wait 6\n")});
  ASSERT_EQ(r.status, 0) << r.stderrText;
  EXPECT_EQ(at(watched(r, "Canvas/ObjectiveDialog"), "active"), Value(false));
  EXPECT_EQ(at(watched(r, "Canvas/Hud/Controls/SteerButtons"), "active"), Value(true))
      << "the button scheme shows its buttons";
  EXPECT_EQ(watched(r, "Constants.starttime"), Value(true));
  EXPECT_EQ(watched(r, "VehicleInputBridge.forwardInput"), Value(1.0)) << "Up holds the accelerator pedal";
  const Value& fuel = watched(r, "TimeerScript.sec");
  // Stops the test before num is applied to something that is not a number; the value is needed
  // again in the comparison at the end.
  ASSERT_TRUE(fuel.isNumber());
  // The last test in this file shows the clock at 0 when the level fails, so a positive reading
  // means the drive was not cut short by an empty tank.
  EXPECT_GT(num(fuel), 0);

  // The same start without the accelerator: the bus stands still and the clock has run 6 s less.
  auto still =
      runGame({"--data-dir", dir + "/data", "--scene", "5", "--set-pref", "levelno=1", "--watch",
               "tag:Player", "--watch", "TimeerScript.sec", "--script",
               script(dir, "still.txt",
                      "frames 1\ncall GameControl.objectiveok\ncall GameControl.ButtonControl\nwait 6\n")});
  ASSERT_EQ(still.status, 0) << still.stderrText;
  // Copies the three coordinates out of a run. It indexes the array unchecked, so both isArray
  // assertions below have to come before its first call.
  auto pos = [](const RunResult& run) {
    const Value& p = at(watched(run, "tag:Player"), "position");
    return std::array<double, 3>{p.items()[0].asNumber(), p.items()[1].asNumber(), p.items()[2].asNumber()};
  };
  ASSERT_TRUE(at(watched(r, "tag:Player"), "position").isArray()) << "no bus tagged Player";
  ASSERT_TRUE(at(watched(still, "tag:Player"), "position").isArray());
  auto a = pos(r), b = pos(still);
  // Uses x and z only, so a change of height does not count as driving. Both runs start from the
  // same spot and b stays there, which makes this the straight-line distance covered: offsets of
  // 30 and 40 give 50.
  double moved = std::hypot(a[0] - b[0], a[2] - b[2]);
  EXPECT_GT(moved, 10.0) << "six seconds of throttle move a bus well over ten metres";
  // A tolerance of one second absorbs small timing differences, yet fails if holding the
  // accelerator burned fuel noticeably faster than standing still.
  EXPECT_NEAR(num(watched(still, "TimeerScript.sec")), num(fuel), 1.0)
      << "the clock counts the same either way";
}

TEST(LevelFlow, SameSeedAndInputGiveTheSameRun) {
  std::string dir = freshDir("same");
  // Up is held to the end, Left overlaps it for two seconds, and Down is then pressed on top of
  // Up. The script covers about seven seconds of steering and conflicting pedals, giving any
  // nondeterminism room to show.
  std::string s =
      script(dir, "s.txt",
             "frames 1\ncall GameControl.objectiveok\ncall GameControl.ButtonControl\nkeydown Up\n"
             "wait 3\nkeydown Left\nwait 2\nkeyup Left\nkeydown Down\nwait 2\n");
  // Each run gets its own data directory, so the second cannot pick up keys saved by the first.
  // Seed, level, vehicle and script are shared.
  auto run = [&](const std::string& name) {
    return runGame({"--data-dir", dir + "/" + name, "--scene", "5", "--seed", "7", "--set-pref", "levelno=4",
                    "--set-pref", "vehicle=1", "--watch", "tag:Player", "--script", s});
  };
  auto a = run("a"), b = run("b");
  ASSERT_EQ(a.status, 0) << a.stderrText;
  ASSERT_EQ(b.status, 0) << b.stderrText;
  // Compared exactly, with no tolerance: even a tiny drift between the two runs is a failure.
  EXPECT_EQ(watched(a, "tag:Player"), watched(b, "tag:Player"));
  EXPECT_EQ(at(a.dump, "frames"), at(b.dump, "frames"));
}

TEST(LevelFlow, PauseFreezesAndSilencesUntilResume) {
  std::string dir = freshDir("pause");
  // Holds everything except the script, so that each of the two runs can append its own to a clean
  // copy.
  std::vector<std::string> common = {"--data-dir", dir + "/data",        "--scene", "5",
                                     "--set-pref", "levelno=1",          "--watch", "GameControl.isGamePause",
                                     "--watch",    "Canvas/PauseDialog", "--watch", "TimeerScript.sec"};
  auto args = common;
  // The second Escape comes five seconds into the pause and the run ends a second later, so the
  // dump shows the state while the dialog should still be open.
  args.insert(args.end(),
              {"--script", script(dir, "pause.txt",
                                  "frames 1\ncall GameControl.objectiveok\ncall GameControl.ButtonControl\n"
                                  "wait 2\nkey Escape\nwait 5\nkey Escape\nwait 1\n")});
  auto paused = runGame(args);
  ASSERT_EQ(paused.status, 0) << paused.stderrText;
  EXPECT_EQ(at(paused.dump, "timeScale"), Value(0.0));
  EXPECT_EQ(at(paused.dump, "listenerVolume"), Value(0.0));
  EXPECT_EQ(watched(paused, "GameControl.isGamePause"), Value(true))
      << "a second back key does not close the dialog";
  EXPECT_EQ(at(watched(paused, "Canvas/PauseDialog"), "active"), Value(true));
  // Read after about six seconds of pause, but it stands for the clock at the moment of pausing,
  // two seconds into the drive. The second run repeats those two seconds, so the value serves as
  // its baseline.
  double frozenFuel = num(watched(paused, "TimeerScript.sec"));

  // Starts again from common; appending to the old list would pass two --script options.
  args = common;
  args.insert(
      args.end(),
      {"--script", script(dir, "resume.txt",
                          "frames 1\ncall GameControl.objectiveok\ncall GameControl.ButtonControl\n"
                          "wait 2\nkey Escape\nwait 5\ncall GameControl.ResumeButtonClicked\nwait 3\n")});
  auto resumed = runGame(args);
  ASSERT_EQ(resumed.status, 0) << resumed.stderrText;
  EXPECT_EQ(at(resumed.dump, "timeScale"), Value(1.0));
  EXPECT_EQ(at(resumed.dump, "listenerVolume"), Value(1.0));
  // If the clock stood at 100 when paused, three seconds of driving after the resume leave about
  // 97. Had the pause been charged as well it would be near 92, far outside the tolerance.
  EXPECT_NEAR(num(watched(resumed, "TimeerScript.sec")), frozenFuel - 3, 1.0)
      << "the five paused seconds cost no fuel";
}

TEST(LevelFlow, AnEmptyTankFailsTheLevelFrozenAndSilent) {
  std::string dir = freshDir("dry");
  // The 900 seconds are only an upper limit: the run ends as soon as LevelOver turns true. The
  // level and cash are set to known values so the saved keys can be checked for changes
  // afterwards.
  auto r = runGame({"--data-dir",
                    dir + "/data",
                    "--scene",
                    "5",
                    "--set-pref",
                    "levelno=2",
                    "--set-pref",
                    "cash=1200",
                    "--seconds",
                    "900",
                    "--until",
                    "Constants.LevelOver=true",
                    "--watch",
                    "Canvas/LevelFailed",
                    "--watch",
                    "Canvas/LevelFailed/Panel/Body",
                    "--watch",
                    "TimeerScript.sec",
                    "--watch",
                    "Constants.LevelOver",
                    "--script",
                    script(dir, "dry.txt",
                           "frames 1\ncall GameControl.objectiveok\ncall GameControl.ButtonControl\n"
                           "call GameControl.FastForward 2\n")});
  ASSERT_EQ(r.status, 0) << r.stderrText;
  // Tells a run that stopped on the condition from one that merely used up its time.
  EXPECT_EQ(at(r.dump, "untilMet"), Value(true));
  EXPECT_EQ(at(watched(r, "Canvas/LevelFailed"), "active"), Value(true));
  EXPECT_EQ(at(watched(r, "Canvas/LevelFailed/Panel/Body"), "text"),
            Value("The bus ran out of fuel.\nTry again?"));
  // An exact comparison, so a clock that slipped even slightly below zero fails too.
  EXPECT_EQ(num(watched(r, "TimeerScript.sec")), 0);
  EXPECT_EQ(at(r.dump, "timeScale"), Value(0.0));
  EXPECT_EQ(at(r.dump, "listenerVolume"), Value(0.0));
  const Value& prefs = at(r.dump, "prefs");
  EXPECT_EQ(at(prefs, "levelno"), Value(2)) << "a failure changes no saved key";
  EXPECT_EQ(at(prefs, "cash"), Value(1200));
  std::ifstream analytics(dir + "/data/analytics.jsonl");
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration. A file that cannot be opened gives an empty string, which the first check below
  // rejects; the second check alone would pass on it.
  std::string all((std::istreambuf_iterator<char>(analytics)), std::istreambuf_iterator<char>());
  EXPECT_NE(all.find("level_failed"), std::string::npos) << "a failed level is reported as failed: " << all;
  EXPECT_EQ(all.find("level_complete"), std::string::npos) << all;
}

}  // namespace
}  // namespace gs::e2e
