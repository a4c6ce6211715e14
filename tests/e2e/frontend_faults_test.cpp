// Faults a new player met in the menus, each replayed on the real scenes headless: press looks
// that stuck, a link that took no press, dialogs under dialogs, locked tiles, the mode that
// outlived the level list, a slider that rewrote its key, and the advert that never closed.
#include <gtest/gtest.h>

#include "tests/e2e/run_game.h"

namespace gs::e2e {
namespace {

// Drives the game through scripted clicks, keys, waits and direct calls, then checks the state the
// run ended in. Each test takes a fresh folder, writes its script there, starts the game at a
// numbered scene and names with --watch the objects it will ask about. The exit status is asserted
// first, because the state of a failed run proves nothing. A run reports only its end, so a test
// that needs both a middle and a final state plays the script twice, the second time with more
// steps.
bool shown(const RunResult& r, const std::string& path) {
  return at(watched(r, path), "active") == Value(true);
}
// Reads only the first component of the scale, and gives -1 when there is no scale array, so a
// missing value can never pass for the resting 1.0.
double scaleOf(const RunResult& r, const std::string& path) {
  const Value& s = at(watched(r, path), "scale");
  return s.isArray() ? s.items().at(0).asNumber() : -1;
}

TEST(FrontendFaults, MainMenuButtonsComeBackAfterAClickAndThePrivacyTextIsALink) {
  std::string dir = freshDir("fe_menu");
  // The two frames after each click give the press look time to end before the state is read. The
  // last click is judged by the log line on stderr, not by a watched object.
  auto r =
      runGame({"--verbose", "--data-dir", dir + "/data", "--scene", "1", "--watch", "Canvas/Menu/RateUs",
               "--watch", "Canvas/Menu/MoreApps", "--script",
               script(dir,
                      "frames 2\nclick Canvas/Menu/RateUs\nframes 2\nclick Canvas/Menu/MoreApps\nframes 2\n"
                      "click Canvas/Privacy\nframes 2\n")});
  ASSERT_EQ(r.status, 0) << r.stderrText;
  EXPECT_DOUBLE_EQ(scaleOf(r, "Canvas/Menu/RateUs"), 1.0);
  EXPECT_DOUBLE_EQ(scaleOf(r, "Canvas/Menu/MoreApps"), 1.0);
  EXPECT_NE(r.stderrText.find("would open https://garrison-games.example.org/privacy"), std::string::npos)
      << r.stderrText;
}

TEST(FrontendFaults, BackKeyWithTheSettingsOpenClosesThemAndOpensNoExitDialog) {
  std::string dir = freshDir("fe_settings_back");
  // Both dialogs are watched because one Escape could close the settings and still reach the menu
  // behind them, which would then ask about leaving.
  auto r = runGame({"--data-dir", dir + "/data", "--scene", "1", "--watch", "Canvas/SettingsDialog",
                    "--watch", "Canvas/ExitDialog", "--script",
                    script(dir, "frames 2\nclick Canvas/Menu/Settings\nframes 2\nkey Escape\nframes 2\n")});
  ASSERT_EQ(r.status, 0) << r.stderrText;
  EXPECT_FALSE(shown(r, "Canvas/SettingsDialog"));
  EXPECT_FALSE(shown(r, "Canvas/ExitDialog"));
}

TEST(FrontendFaults, ASavedTiltSensitivityOutsideTheSliderSurvivesAVisitToTheSettings) {
  std::string dir = freshDir("fe_tilt");
  // The settings are only opened and closed and the slider is never touched, so any value but 5.0
  // afterwards was written by the dialog itself.
  auto r = runGame({"--data-dir", dir + "/data", "--scene", "1", "--set-pref", "tiltsens=5.0", "--script",
                    script(dir,
                           "frames 2\nclick Canvas/Menu/Settings\nframes 2\n"
                           "click Canvas/SettingsDialog/Panel/Close\nframes 2\n")});
  ASSERT_EQ(r.status, 0) << r.stderrText;
  EXPECT_EQ(pref(r, "tiltsens"), Value(5.0));
}

TEST(FrontendFaults, ALockedTileOpensTheLockDialogAndItsOkClosesIt) {
  std::string dir = freshDir("fe_lock");
  const std::string d = "Canvas/LockDialog";
  auto open = runGame({"--data-dir", dir + "/data", "--scene", "3", "--watch", d, "--script",
                       script(dir, "frames 2\nclick Canvas/Locks/Lock4\nframes 2\n")});
  ASSERT_EQ(open.status, 0) << open.stderrText;
  EXPECT_TRUE(shown(open, d));
  // The scene is still the level list, so the click on the lock did not also pick the level.
  EXPECT_EQ(at(open.dump, "scene"), Value(3));
  // Ends after a third click, with the dialog open again, so the OK button is measured as the
  // player would next see it.
  auto closed = runGame({"--data-dir", dir + "/data", "--scene", "3", "--watch", d, "--watch",
                         d + "/Panel/OK", "--script",
                         script(dir, "frames 2\nclick Canvas/Locks/Lock4\nframes 2\nclick " + d +
                                         "/Panel/OK\nframes 2\nclick Canvas/Locks/Lock4\nframes 2\n")});
  ASSERT_EQ(closed.status, 0) << closed.stderrText;
  EXPECT_TRUE(shown(closed, d)) << "opens again after OK";
  EXPECT_DOUBLE_EQ(scaleOf(closed, d + "/Panel/OK"), 1.0) << "the OK button is not left shrunk";
}

TEST(FrontendFaults, ACareerLevelPickedAfterFreeDrivePlaysAsCareer) {
  std::string dir = freshDir("fe_mode");
  // Chooses free drive and goes one screen on, then takes Back to the level tiles. Picking Level1
  // there has to clear the free drive flag that the first Play carried along.
  auto r = runGame(
      {"--data-dir", dir + "/data", "--scene", "2", "--watch", "ModeSelection.FreeMoode", "--script",
       script(dir,
              "frames 2\nclick Canvas/Free\nclick Canvas/Play\nframes 3\nclick Canvas/Back\nframes 3\n"
              "click Canvas/Levels/Level1\nframes 3\nclick Canvas/Play\nwait 1\n")});
  ASSERT_EQ(r.status, 0) << r.stderrText;
  // Scene 5 is the gameplay scene; the flag matters once it is reached, as the level set-up reads
  // it there.
  EXPECT_EQ(at(r.dump, "scene"), Value(5));
  EXPECT_EQ(watched(r, "ModeSelection.FreeMoode"), Value(false));
}

TEST(FrontendFaults, TheGarageNamesTheBusOnShowAndItsArrowsComeBack) {
  std::string dir = freshDir("fe_garage");
  // The script puts no frames between the two clicks, so the arrow has to take presses in quick
  // succession and still return to full size.
  auto r = runGame({"--data-dir", dir + "/data", "--scene", "4", "--watch", "Canvas/Stats/Title", "--watch",
                    "Canvas/Next", "--script",
                    script(dir, "frames 2\nclick Canvas/Next\nclick Canvas/Next\nframes 2\n")});
  ASSERT_EQ(r.status, 0) << r.stderrText;
  EXPECT_EQ(at(watched(r, "Canvas/Stats/Title"), "text"), Value("COMPANY COACH"));
  EXPECT_DOUBLE_EQ(scaleOf(r, "Canvas/Next"), 1.0);
}

// The advert covers the garage until it closes; afterwards the next one loads and pays again.
TEST(FrontendFaults, TheGarageAdvertShowsClosesAndIsReadyAgain) {
  std::string dir = freshDir("fe_advert");
  // Both runs share these steps. They end two seconds into the first advert, while it still covers
  // the screen.
  const std::string toGarage =
      "wait 2.5\nclick Canvas/Menu/Play\nframes 3\nclick Canvas/Free\nclick Canvas/Play\nframes 5\n"
      "click Canvas/WatchVideo\nwait 2\n";
  auto during = runGame({"--data-dir", dir + "/during", "--scene", "0", "--watch", "AdvertOverlay", "--watch",
                         "AdvertOverlay/Close", "--script", script(dir, toGarage)});
  ASSERT_EQ(during.status, 0) << during.stderrText;
  EXPECT_TRUE(shown(during, "AdvertOverlay"));
  EXPECT_FALSE(shown(during, "AdvertOverlay/Close")) << "no way out before the countdown ends";
  // The reward is already paid while the advert is still up.
  EXPECT_EQ(pref(during, "cash"), Value(500));
  // Uses its own data folder, since cash is saved: after the first run's 500, two more adverts
  // would give 1500 instead of 1000.
  auto after = runGame({"--data-dir", dir + "/after", "--scene", "0", "--watch", "AdvertOverlay", "--script",
                        script(dir, toGarage + "wait 20\nclick Canvas/WatchVideo\nwait 1\n")});
  ASSERT_EQ(after.status, 0) << after.stderrText;
  EXPECT_TRUE(shown(after, "AdvertOverlay")) << "a second advert was ready and is on screen";
  EXPECT_EQ(pref(after, "cash"), Value(1000));
}

// A link that cannot be opened says so for a few seconds instead of doing nothing.
TEST(FrontendFaults, ALinkThatCannotBeOpenedSaysSoOnScreen) {
  std::string dir = freshDir("fe_link");
  const std::string notice = "Adsmanager/LinkNotice";
  // Calls the method directly with a file address, which is refused, so the notice appears without
  // any menu button having to carry such a link.
  const std::string start = "wait 2.5\ncall MainMenuScipt.OpenOtherUrl file:///etc/passwd\nframes 2\n";
  auto during = runGame({"--data-dir", dir + "/data", "--scene", "0", "--watch", notice, "--watch",
                         notice + "/Panel/Text", "--script", script(dir, start)});
  ASSERT_EQ(during.status, 0) << during.stderrText;
  EXPECT_TRUE(shown(during, notice));
  EXPECT_EQ(at(watched(during, notice + "/Panel/Text"), "text"), Value("This link could not be opened."));
  // Waits 3.5 seconds for the notice to go, then opens a good address, which must not bring it
  // back.
  auto later = runGame({"--data-dir", dir + "/data", "--scene", "0", "--watch", notice, "--script",
                        script(dir, start + "wait 3.5\ncall MainMenuScipt.Privacypolicy\nframes 2\n")});
  ASSERT_EQ(later.status, 0) << later.stderrText;
  EXPECT_FALSE(shown(later, notice)) << "gone after its seconds; an address that opens shows nothing";
}

// The complete dialog tells the time driven, the fuel left and what it paid.
TEST(FrontendFaults, TheCompleteDialogShowsTimeFuelAndReward) {
  std::string dir = freshDir("fe_complete");
  const std::string body = "Canvas/LevelComplete/Panel/Body";
  // The wait is 65.5 seconds rather than 65, so a few frames either way still read as 1:05.
  auto r = runGame({"--data-dir", dir + "/data", "--scene", "5", "--set-pref", "levelno=1", "--watch", body,
                    "--script",
                    script(dir,
                           "frames 1\ncall GameControl.objectiveok\ncall GameControl.ButtonControl\n"
                           "wait 65.5\ncall GameCompleteScript.LevelComplete\nframes 2\n")});
  ASSERT_EQ(r.status, 0) << r.stderrText;
  EXPECT_TRUE(shown(r, body));
  // 65 of the tank's seconds gone, the rest shown as a whole percentage.
  int left = static_cast<int>((fullTankSeconds(1) - 65) / fullTankSeconds(1) * 100);
  // Reward and balance are equal only because the data folder is new and holds no earlier cash.
  EXPECT_EQ(at(watched(r, body), "text"),
            Value("Time 1:05   Fuel left " + std::to_string(left) + "%\nReward +3000 cash, balance 3000"));
}

}  // namespace
}  // namespace gs::e2e
