// The front end driven in the real game, headless, by clicking the screens' own buttons: from the
// start-up screen through the menus into a level, with the choices read back from the saved keys.
#include <gtest/gtest.h>

#include "tests/e2e/run_game.h"

namespace gs::e2e {
namespace {

// Starts the game at a chosen scene, plays a script of clicks or keys, and checks the scene
// reached and the keys saved. Scene 1 is the main menu, 2 the mode choice, 3 the level list and 5
// the gameplay, with the garage between the last two. Scripts let a few frames pass after an
// action that changes the screen, so the next one finds the new screen's buttons. A test that
// starts two runs in one data directory lets the second see what the first saved.
TEST(MenusFlow, CareerFromStartUpThroughTheMenusIntoTheChosenLevelAndBus) {
  std::string dir = freshDir("menus_career");
  // Level 3 has to be unlocked beforehand, because a locked level ignores the press. Nothing is
  // clicked during the first 2.5 seconds, so the start-up screen must move on to the main menu by
  // itself. In the garage three Next and one Prev lead from bus 0 to bus 2, which exercises both
  // directions.
  auto r = runGame({"--data-dir", dir + "/data", "--scene", "0", "--set-pref", "unlocklevelno3=1", "--watch",
                    "scene", "--watch", "ModeSelection.FreeMoode", "--watch", "tag:Player", "--script",
                    script(dir,
                           "wait 2.5\n"
                           "click Canvas/Menu/Play\n"
                           "frames 3\n"
                           "click Canvas/Career\n"
                           "click Canvas/Play\n"
                           "frames 3\n"
                           "click Canvas/Levels/Level3\n"
                           "frames 3\n"
                           "click Canvas/Next\n"
                           "click Canvas/Next\n"
                           "click Canvas/Next\n"
                           "click Canvas/Prev\n"
                           "click Canvas/Play\n"
                           "wait 1\n")});
  ASSERT_EQ(r.status, 0) << r.stderrText;
  // The last click needs time to load the level, hence the closing one-second wait in the script.
  EXPECT_EQ(at(r.dump, "scene"), Value(5));
  EXPECT_EQ(at(r.dump, "sceneName"), Value("gameplay"));
  EXPECT_EQ(pref(r, "levelno"), Value(3));
  EXPECT_EQ(pref(r, "vehicle"), Value(2));
  EXPECT_EQ(watched(r, "ModeSelection.FreeMoode"), Value(false));
  EXPECT_TRUE(at(watched(r, "tag:Player"), "position").isArray()) << "the chosen bus stands in the level";
  // The settings' defaults were written at the first menu visit.
  EXPECT_EQ(pref(r, "sounds"), Value(0));
  EXPECT_EQ(pref(r, "music"), Value(0));
  EXPECT_EQ(pref(r, "transmission"), Value(1));
  EXPECT_EQ(pref(r, "shadows"), Value(1));
  EXPECT_EQ(pref(r, "tiltsens"), Value(1.0));
  EXPECT_EQ(pref(r, "GDPR"), Value(0));
}

TEST(MenusFlow, FreeDriveSkipsTheLevelListAndTheGarageBacksOntoIt) {
  std::string dir = freshDir("menus_free");
  // The level is set to 9 so that finding 1 afterwards proves free drive wrote the key, rather
  // than leaving an earlier value in place.
  auto r = runGame({"--data-dir", dir + "/data", "--scene", "2", "--set-pref", "levelno=9", "--watch",
                    "scene", "--watch", "ModeSelection.FreeMoode", "--script",
                    script(dir,
                           "frames 2\n"
                           "click Canvas/Free\n"
                           "click Canvas/Play\n"
                           "frames 3\n"
                           "click Canvas/Back\n"
                           "frames 3\n")});
  ASSERT_EQ(r.status, 0) << r.stderrText;
  // The way back is not the way in: Play on the mode screen went straight to the garage, passing
  // over the level list.
  EXPECT_EQ(at(r.dump, "scene"), Value(3)) << "the garage's back leads to the level list";
  // Stepping back to the level list does not reset the mode.
  EXPECT_EQ(watched(r, "ModeSelection.FreeMoode"), Value(true));
  EXPECT_EQ(pref(r, "levelno"), Value(1));
  // Bus 0 is saved although no bus was picked.
  EXPECT_EQ(pref(r, "vehicle"), Value(0));
}

TEST(MenusFlow, LockedLevelsIgnorePressesOnAFreshInstall) {
  std::string dir = freshDir("menus_locked");
  // No unlock key is set here, so the list shows the state of a first start: level 1 open, level 2
  // locked.
  auto r = runGame({"--data-dir", dir + "/data", "--scene", "3", "--watch", "Canvas/Locks/Lock2", "--watch",
                    "Canvas/Locks/Lock1", "--script",
                    script(dir, "frames 2\nclick Canvas/Levels/Level2\nframes 3\n")});
  ASSERT_EQ(r.status, 0) << r.stderrText;
  EXPECT_EQ(at(r.dump, "scene"), Value(3));
  EXPECT_EQ(at(watched(r, "Canvas/Locks/Lock2"), "active"), Value(true));
  EXPECT_EQ(at(watched(r, "Canvas/Locks/Lock1"), "active"), Value(false));
  // The script does not set this key; the game itself wrote it by the end of the visit.
  EXPECT_EQ(pref(r, "unlocklevelno1"), Value(1));
  // Null means the key was never saved, which is stricter than checking that it is not 2.
  EXPECT_TRUE(pref(r, "levelno").isNull());
}

TEST(MenusFlow, BackKeyPerScreen) {
  struct Case {
    int scene;
    int after;
  };
  // Each pair is the starting scene and the one a single back press must lead to: one step towards
  // the main menu. A directory per case keeps saved keys from carrying over.
  for (Case c : {Case{2, 1}, Case{3, 2}, Case{4, 3}}) {
    std::string dir = freshDir("menus_back" + std::to_string(c.scene));
    auto r = runGame({"--data-dir", dir + "/data", "--scene", std::to_string(c.scene), "--script",
                      script(dir, "frames 2\nkey Escape\nframes 3\n")});
    ASSERT_EQ(r.status, 0) << r.stderrText;
    EXPECT_EQ(at(r.dump, "scene"), Value(c.after)) << c.scene;
  }
  // On the main menu it toggles the exit dialog; only its yes quits.
  std::string dir = freshDir("menus_exit");
  // Three presses go open, closed, open. An even number would end with the dialog closed, which
  // looks the same as a key that does nothing.
  auto r =
      runGame({"--data-dir", dir + "/data", "--scene", "1", "--watch", "Canvas/ExitDialog", "--script",
               script(dir, "frames 2\nkey Escape\nframes 2\nkey Escape\nframes 2\nkey Escape\nframes 2\n")});
  ASSERT_EQ(r.status, 0) << r.stderrText;
  EXPECT_EQ(at(r.dump, "scene"), Value(1));
  EXPECT_EQ(at(watched(r, "Canvas/ExitDialog"), "active"), Value(true));
  auto quit = runGame(
      {"--data-dir", dir + "/data", "--scene", "1", "--seconds", "30", "--script",
       script(dir,
              "frames 2\nclick Canvas/Menu/Exit\nframes 2\nclick Canvas/ExitDialog/Panel/Yes\nwait 20\n")});
  ASSERT_EQ(quit.status, 0) << quit.stderrText;
  // Had the button not worked, the script's 20-second wait would take the count to about 1200
  // frames at 60 a second. Fewer than 60 means the run ended soon after the click.
  EXPECT_LT(at(quit.dump, "frames").asNumber(), 60) << "the yes button ends the run";
}

TEST(MenusFlow, SettingsTogglesAreSavedForTheNextRun) {
  std::string dir = freshDir("menus_settings");
  const std::string p = "Canvas/SettingsDialog/Panel/";
  // Each toggle is pressed once from its default: sounds goes from 0 to 1, transmission from 1 to
  // 2 and shadows from 1 to 0. Music is left alone as the control.
  auto r =
      runGame({"--data-dir", dir + "/data", "--scene", "1", "--watch", "Canvas/SettingsDialog", "--script",
               script(dir, "frames 2\nclick Canvas/Menu/Settings\nframes 1\nclick " + p +
                               "Sound/Toggle\nclick " + p + "Transmission/Toggle\nclick " + p +
                               "Shadows/Toggle\nclick " + p + "Close\nframes 2\n")});
  ASSERT_EQ(r.status, 0) << r.stderrText;
  EXPECT_EQ(at(watched(r, "Canvas/SettingsDialog"), "active"), Value(false));
  EXPECT_EQ(pref(r, "sounds"), Value(1));
  EXPECT_EQ(pref(r, "transmission"), Value(2));
  EXPECT_EQ(pref(r, "shadows"), Value(0));
  EXPECT_EQ(pref(r, "music"), Value(0));
  // No script and no --set-pref, so the values can only come from the data directory shared with
  // the first run. A fraction of a second on the main menu is enough to show whether its start
  // overwrites them.
  auto again = runGame({"--data-dir", dir + "/data", "--scene", "1", "--seconds", "0.2"});
  ASSERT_EQ(again.status, 0) << again.stderrText;
  EXPECT_EQ(pref(again, "sounds"), Value(1)) << "kept, not reset to the default";
  EXPECT_EQ(pref(again, "transmission"), Value(2));
}

}  // namespace
}  // namespace gs::e2e

namespace gs::e2e {
namespace {

TEST(MenusFlow, TheKeyboardPressesTheScreensOwnButtons) {
  std::string dir = freshDir("menus_keys");
  // Number keys depend on the screen: 2 picks free drive on the mode screen and level 2 in the
  // list. Level 2 is unlocked here so that its press is accepted.
  auto r = runGame({"--data-dir", dir + "/data", "--scene", "1", "--set-pref", "unlocklevelno2=1", "--watch",
                    "ModeSelection.FreeMoode", "--script",
                    script(dir,
                           "frames 2\nkey Return\nframes 3\n"          // main menu: play
                           "key 2\nframes 2\nkey 1\nframes 2\n"        // free, then career
                           "key Return\nframes 3\n"                    // mode: play
                           "key 2\nframes 3\n"                         // level 2
                           "key Up\nframes 2\nkey Return\nframes 2\n"  // the focus up to the next bus, press
                           "key Down\nframes 2\nkey Return\nwait 1\n"  // back down to drive
                           )});
  ASSERT_EQ(r.status, 0) << r.stderrText;
  EXPECT_EQ(at(r.dump, "scene"), Value(5));
  // Free drive was chosen first, so false shows that the later key 1 switched the mode back.
  EXPECT_EQ(watched(r, "ModeSelection.FreeMoode"), Value(false));
  EXPECT_EQ(pref(r, "levelno"), Value(2));
  // One step on from bus 0, made by moving the focus and pressing Return, not by a click.
  EXPECT_EQ(pref(r, "vehicle"), Value(1));
}

}  // namespace
}  // namespace gs::e2e
