// Faults found by playing a level, each replayed on the real game headless: states that stack
// (boarding, the map, the pause, the low-fuel offer) and what they leave behind, keys held into a
// dialog, saved values out of their range, and what the level-complete dialog tells.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "game/state/ControlBindings.h"
#include "platform/io/json.h"
#include "tests/e2e/run_game.h"

namespace gs::e2e {
namespace {

const std::string kPlay = "frames 1\ncall GameControl.objectiveok\ncall GameControl.ButtonControl\nwait 1\n";
const std::string kResume = "click Canvas/PauseDialog/Panel/Resume\n";

struct StateCase {
  const char* name;
  std::string steps;
  double timeScale;  // in force at the end
  bool mapUp;
};

// Each leaving handler puts back the scale in force when its state began: boarding's 2x, the map's
// stop, the fast-forward.
TEST(PlayFaults, LeavingAStatePutsBackTheTimeScaleBeforeIt) {
  const StateCase cases[] = {
      {"map over boarding", kPlay + "call GameControl.BusDoor\nframes 2\nkey M\nframes 2\nkey M\nframes 2\n",
       2, false},
      {"pause over boarding",
       kPlay + "call GameControl.BusDoor\nframes 2\nkey Escape\nframes 2\n" + kResume + "frames 2\n", 2,
       false},
      {"pause over the map", kPlay + "key M\nframes 2\nkey Escape\nframes 2\n" + kResume + "frames 2\n", 0,
       true},
      {"map, pause, map key", kPlay + "key M\nframes 2\nkey Escape\nframes 2\nkey M\nframes 2\n", 0, true},
      {"plain pause", kPlay + "key Escape\nframes 2\n" + kResume + "frames 2\n", 1, false},
      {"plain map", kPlay + "key M\nframes 2\nkey M\nframes 2\n", 1, false},
  };
  for (const StateCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string dir = freshDir("pf_state");
    auto r = runGame({"--data-dir", dir + "/data", "--scene", "5", "--set-pref", "levelno=1", "--watch",
                      "Cameras/MapCamera", "--watch", "Canvas/Hud", "--script", script(dir, c.steps)});
    ASSERT_EQ(r.status, 0) << r.stderrText;
    EXPECT_EQ(at(r.dump, "timeScale"), Value(c.timeScale));
    EXPECT_EQ(at(watched(r, "Cameras/MapCamera"), "active"), Value(c.mapUp));
    EXPECT_EQ(at(watched(r, "Canvas/Hud"), "active"), Value(!c.mapUp)) << "the HUD hides only behind the map";
  }
}

// The low-fuel offer freezes a level running at 4x; declining it runs the level at 4x again.
TEST(PlayFaults, DecliningTheLowFuelOfferPutsBackTheScaleItFroze) {
  std::string dir = freshDir("pf_fuel");
  // From start-up, so the advert network is up and offers a video; level 1 has 6.5 minutes, and
  // 15 % is left after 332 s, 83 s of frames at 4x.
  const std::string toLevel =
      "wait 2.5\nclick Canvas/Menu/Play\nframes 3\nclick Canvas/Career\nclick Canvas/Play\nframes 3\n"
      "click Canvas/Levels/Level1\nwait 3\nclick Canvas/Play\nwait 2\nkey Return\nframes 3\nkey "
      "Return\nframes 3\n";
  auto r = runGame(
      {"--data-dir", dir + "/data", "--scene", "0", "--watch", "Canvas/FuelDialog", "--watch",
       "TimeerScript.fuelPercentage", "--script",
       script(dir, toLevel + "call GameControl.FastForward 4\nwait 90\ncall GameControl.FuelDialogeNo\n"
                             "frames 2\n")});
  ASSERT_EQ(r.status, 0) << r.stderrText;
  EXPECT_EQ(at(watched(r, "Canvas/FuelDialog"), "active"), Value(false));
  EXPECT_EQ(watched(r, "TimeerScript.fuelPercentage"), Value(15)) << "the offer came and froze the clock";
  EXPECT_EQ(at(r.dump, "timeScale"), Value(4.0));
}

// A key let go under a dialog presses nothing there: the scheme key held into the pause dialog
// chooses nothing while paused, and every way out of the pause leaves the level clock running.
TEST(PlayFaults, ASchemeKeyReleasedUnderThePauseDialogLeavesTheClockRunning) {
  struct Case {
    const char* name;
    std::string steps;
    bool chosen;  // a scheme was chosen: the clock runs; else the scheme dialog still waits
  };
  const std::string open = "frames 3\ncall GameControl.objectiveok\nframes 2\n";
  const std::string heldIntoPause = open + "keydown 3\nframes 2\nkey Escape\nframes 2\nkeyup 3\nframes 3\n";
  const Case cases[] = {
      {"released under the pause, chosen after", heldIntoPause + kResume + "frames 2\nkey 3\nwait 3\n", true},
      {"released under the pause", heldIntoPause + kResume + "wait 3\n", false},
      {"chosen under the pause",
       open + "key Escape\nframes 2\ncall GameControl.ButtonControl\nframes 2\n" + kResume + "wait 3\n",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string dir = freshDir("pf_scheme");
    auto r =
        runGame({"--data-dir", dir + "/data", "--scene", "5", "--set-pref", "levelno=1", "--watch",
                 "TimeerScript.sec", "--watch", "Canvas/ControlDialog", "--script", script(dir, c.steps)});
    ASSERT_EQ(r.status, 0) << r.stderrText;
    EXPECT_EQ(at(watched(r, "Canvas/ControlDialog"), "active"), Value(!c.chosen));
    double sec = watched(r, "TimeerScript.sec").asNumber();
    if (c.chosen) {
      EXPECT_GT(sec, fullTankSeconds(1) - 10) << "the clock was filled";
      EXPECT_LT(sec, fullTankSeconds(1)) << "and is running";
    } else {
      EXPECT_EQ(sec, 0) << "no clock before a scheme is chosen";
    }
    EXPECT_EQ(at(r.dump, "timeScale"), Value(1.0));
  }
}

// A run that never saw the settings has no "transmission": it drives automatic and shows so,
// with the hand brake on its button and its key.
TEST(PlayFaults, AMissingTransmissionShowsAndDrivesAutomatic) {
  std::string dir = freshDir("pf_transmission");
  const std::string k = "Canvas/Hud/Controls";
  auto r = runGame({"--data-dir", dir + "/data", "--scene", "5", "--set-pref", "levelno=1", "--watch",
                    k + "/HandBrake", "--watch", k + "/Gear", "--watch", "VehicleInputBridge.handbrakeInput",
                    "--script", script(dir, kPlay + "keydown Space\nframes 3\n")});
  ASSERT_EQ(r.status, 0) << r.stderrText;
  EXPECT_EQ(pref(r, "transmission"), Value()) << "nothing wrote it";
  EXPECT_EQ(at(watched(r, k + "/HandBrake"), "active"), Value(true));
  EXPECT_EQ(at(watched(r, k + "/Gear"), "active"), Value(false));
  EXPECT_EQ(watched(r, "VehicleInputBridge.handbrakeInput"), Value(1.0));
}

std::string readAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The saved level is mended to 1 wherever it is read: a save that says 16 plays, reports and
// advances level 1, and the complete dialog and the HUD show the balance it paid into.
TEST(PlayFaults, ALevelOutOfRangePlaysAsLevelOneAndTheCompleteDialogShowsTheNewCash) {
  struct Case {
    int saved, played, next;
  };
  for (Case c : {Case{16, 1, 2}, Case{0, 1, 2}, Case{4, 4, 5}}) {
    SCOPED_TRACE(c.saved);
    std::string dir = freshDir("pf_level");
    const std::string body = "Canvas/LevelComplete/Panel/Body";
    auto r = runGame({"--data-dir", dir + "/data", "--scene", "5", "--set-pref",
                      "levelno=" + std::to_string(c.saved), "--set-pref", "cash=500", "--watch", body,
                      "--watch", "Canvas/Hud/Cash/Value", "--watch", "LevelManager.LevelNumber", "--script",
                      script(dir, kPlay + "call GameCompleteScript.LevelComplete\nframes 2\n")});
    ASSERT_EQ(r.status, 0) << r.stderrText;
    EXPECT_EQ(watched(r, "LevelManager.LevelNumber"), Value(c.played));
    EXPECT_EQ(pref(r, "levelno"), Value(c.next));
    EXPECT_EQ(pref(r, ("unlocklevelno" + std::to_string(c.next)).c_str()), Value(1));
    EXPECT_EQ(pref(r, "unlocklevelno17"), Value());
    std::string analytics = readAll(dir + "/data/analytics.jsonl");
    EXPECT_NE(analytics.find("\"level_complete\""), std::string::npos) << analytics;
    EXPECT_NE(analytics.find("\"level_index\":" + std::to_string(c.played)), std::string::npos) << analytics;
    EXPECT_NE(at(watched(r, body), "text").asString().find("balance 3500"), std::string::npos);
    EXPECT_EQ(at(watched(r, "Canvas/Hud/Cash/Value"), "text"), Value("3500"));
  }
}

// A whole number saved for the tilt multiplier steers as that number.
TEST(PlayFaults, AWholeNumberTiltSensitivitySteers) {
  std::string dir = freshDir("pf_tilt");
  auto r = runGame({"--data-dir", dir + "/data", "--scene", "5", "--set-pref", "levelno=1", "--set-pref",
                    "tiltsens=2", "--watch", "VehicleInputBridge.steerInput", "--script",
                    script(dir,
                           "frames 1\ncall GameControl.objectiveok\ncall GameControl.TiltControl\n"
                           "tilt 0.3\nframes 3\n")});
  ASSERT_EQ(r.status, 0) << r.stderrText;
  EXPECT_NEAR(watched(r, "VehicleInputBridge.steerInput").asNumber(), 0.6, 0.11);
}

// Driving straight off the town (level 4's start, north up West Avenue and on past the perimeter
// road, accelerator held) ends at the garrison's fence beyond it, short of the bank around the
// ground (world_edge_test covers the bank): the bus stays on the world, on its wheels, and the
// level goes on.
TEST(PlayFaults, TheGarrisonFenceStopsABusDrivingOffTheTown) {
  std::string dir = freshDir("pf_edge");
  auto r = runGame({"--data-dir", dir + "/data", "--scene", "5", "--set-pref", "levelno=4", "--watch",
                    "tag:Player", "--watch", "Constants.LevelOver", "--script",
                    script(dir, kPlay + "keydown Up\nwait 120\n")});
  ASSERT_EQ(r.status, 0) << r.stderrText;
  const Value& p = at(watched(r, "tag:Player"), "position");
  ASSERT_TRUE(p.isArray());
  double x = p.items()[0].asNumber(), y = p.items()[1].asNumber(), z = p.items()[2].asNumber();
  // The town's bounds are -760..760 by -640..720; the bank's foot is 130 m past them.
  EXPECT_GT(x, -890);
  EXPECT_LT(x, 890);
  EXPECT_GT(z, -770);
  EXPECT_LT(z, 850);
  EXPECT_GT(y, -1) << "on the ground";
  EXPECT_LT(y, 1);
  EXPECT_GT(z, 600) << "it drove out past the perimeter road";
  EXPECT_LT(z, 640) << "the fence beyond the perimeter road's footpath stops it";
  EXPECT_EQ(watched(r, "Constants.LevelOver"), Value(false));
}

// The dialog or overlay on top owns the keys; the focus comes back where it was when a dialog
// closes; a button shows its press look for as long as it is held.
TEST(PlayFaults, KeysBelongToWhatIsOnTop) {
  struct Case {
    const char* name;
    const char* scene;
    std::string steps;
    int sceneAfter;
    std::string watch;  // an object path, or "focus"
    Value expected;     // its "active", its scale's x, or the focus's path
  };
  const std::string toGarage =
      "wait 2.5\nclick Canvas/Menu/Play\nframes 3\nclick Canvas/Free\nclick Canvas/Play\nframes 5\n";
  const std::string toLevel = toGarage + "click Canvas/Play\nwait 2\n";
  const Case cases[] = {
      {"back key under the garage's advert", "0",
       toGarage + "click Canvas/WatchVideo\nwait 2\nkey Escape\nframes 3\n", 4, "AdvertOverlay", Value(true)},
      {"back key under the fuel advert", "0",
       toLevel +
           "key Return\nframes 3\nkey Return\nframes 3\ncall GameControl.FuelWatchVideo\nwait 1\nkey Escape\n"
           "frames 3\n",
       5, "Canvas/PauseDialog", Value(false)},
      {"the fuel advert is up", "0",
       toLevel + "key Return\nframes 3\nkey Return\nframes 3\ncall GameControl.FuelWatchVideo\nwait 1\n", 5,
       "AdvertOverlay", Value(true)},
      {"back key over the lock dialog", "3",
       "frames 2\nclick Canvas/Locks/Lock4\nframes 2\nkey Escape\nframes 2\n", 3, "Canvas/LockDialog",
       Value(false)},
      {"focus back on SETTINGS", "1",
       "frames 2\nkey Down\nframes 2\nkey Return\nframes 3\nkey Down\nframes 2\n"
       "key Escape\nframes 3\n",
       1, "focus", Value("Canvas/Menu/Settings")},
      {"press look while the mouse holds", "1", "frames 2\ndown Canvas/Menu/Play\nframes 3\n", 1,
       "Canvas/Menu/Play", Value(0.8)},
      {"press look while Return holds", "1", "frames 2\nkeydown Return\nframes 3\n", 1, "Canvas/Menu/Play",
       Value(0.8)},
      {"and back on release", "1",
       "frames 2\ncall MainMenuScipt.SettngBtn\nframes 2\nclick Canvas/Menu/Play\nframes 2\n", 1,
       "Canvas/Menu/Play", Value(1.0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string dir = freshDir("pf_keys");
    auto r = runGame({"--data-dir", dir + "/data", "--scene", c.scene, "--set-pref", "levelno=1", "--watch",
                      c.watch, "--script", script(dir, c.steps)});
    ASSERT_EQ(r.status, 0) << r.stderrText;
    EXPECT_EQ(at(r.dump, "scene"), Value(c.sceneAfter));
    const Value& w = watched(r, c.watch);
    if (c.watch == "focus")
      EXPECT_EQ(at(w, "path"), c.expected);
    else if (c.expected.isNumber())
      EXPECT_NEAR(at(w, "scale").items().at(0).asNumber(), c.expected.asNumber(), 1e-4);
    else
      EXPECT_EQ(at(w, "active"), c.expected);
  }
}

// The mode card's "chosen" mark is a ticked badge and a bar, not an outline like the focus ring.
TEST(PlayFaults, TheChosenModeLooksUnlikeTheFocusRing) {
  std::string dir = freshDir("pf_chosen");
  const std::string mark = "Canvas/Career/Chosen";
  auto r =
      runGame({"--data-dir", dir + "/data", "--scene", "2", "--watch", mark, "--watch", mark + "/Badge/Tick",
               "--script", script(dir, "frames 2\nclick Canvas/Career\nframes 2\n")});
  ASSERT_EQ(r.status, 0) << r.stderrText;
  EXPECT_EQ(at(watched(r, mark), "active"), Value(true));
  EXPECT_EQ(at(watched(r, mark + "/Badge/Tick"), "active"), Value(true));
  Value scene = parseJsonFile(std::string(GS_CONTENT_DIR) + "/scenes/modeselection.json");
  std::string text = scene.toString();
  size_t chosen = text.find("\"Chosen\"");
  ASSERT_NE(chosen, std::string::npos);
  size_t icon = text.find("\"Icon\"", chosen);
  EXPECT_EQ(text.substr(chosen, icon - chosen).find("rounded-outline"), std::string::npos)
      << "the mark is drawn with the focus ring's outline";
}

// Every key the README's controls table lists does something: it is one of the HUD's key
// bindings (to a button the game really shows) or a key the game reads itself. The door opens by
// itself at a bay, so its button (shown and hidden in the same frame) has no key.
TEST(PlayFaults, EveryKeyTheReadmeListsIsLive) {
  std::string readme = readAll(std::string(GS_TEST_DIR) + "/../README.md");
  size_t from = readme.find("| key | does |");
  ASSERT_NE(from, std::string::npos);
  size_t to = readme.find("\n\n", from);
  std::istringstream table(readme.substr(from, to - from));
  Value scene = parseJsonFile(std::string(GS_CONTENT_DIR) + "/scenes/gameplay.json");
  std::set<std::string> bound = {"Backspace", "Escape", "F11", "Alt+Return"};  // read by the game itself
  std::function<void(const Value&)> walk = [&](const Value& v) {
    if (v.isObject()) {
      const Value* type = v.find("type");
      if (type && type->isString() && type->asString() == "KeyboardControls") {
        const auto& keys = v.find("keys")->items();
        const auto& buttons = v.find("buttons")->items();
        const Value* actions = v.find("actions");
        for (size_t i = 0; i < keys.size(); ++i) {
          EXPECT_NE(buttons[i].asString(), "Canvas/Hud/Door")
              << keys[i].asString() << " presses a button never seen";
          bound.insert(keys[i].asString());
          // An entry with an action answers to that action's keys (by default, W as well as Up).
          std::string action = actions && i < actions->items().size() ? actions->items()[i].asString() : "";
          for (const ControlAction& a : ControlBindings::defaults())
            if (action == a.id) bound.insert(a.keys.begin(), a.keys.end());
        }
      }
      for (const auto& [k, m] : v.members()) walk(m);
    } else if (v.isArray()) {
      for (const auto& m : v.items()) walk(m);
    }
  };
  walk(scene);
  std::string line;
  std::getline(table, line);  // the header
  std::getline(table, line);  // its rule
  int rows = 0;
  while (std::getline(table, line)) {
    std::string keys = line.substr(2, line.find(" |", 2) - 2);
    for (char& ch : keys)
      if (ch == '/' || ch == ',') ch = ' ';
    std::istringstream names(keys);
    for (std::string k; names >> k;) EXPECT_TRUE(bound.count(k)) << "the README lists " << k << ": " << line;
    ++rows;
  }
  EXPECT_GT(rows, 10);
}

}  // namespace
}  // namespace gs::e2e
