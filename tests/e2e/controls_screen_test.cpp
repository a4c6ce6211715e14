// The controls screen: a key or button rebound there is refused when another action has it, kept
// in the config folder, and drives the bus in the next run; the README's table shows the defaults.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "game/state/ControlBindings.h"
#include "platform/io/json.h"
#include "tests/e2e/run_game.h"

namespace gs::e2e {
namespace {

const char* kMessage = "Canvas/ControlsScreen/Panel/Message";
const std::string kPanel = "Canvas/ControlsScreen/Panel/";

std::string messageOf(const RunResult& r) {
  const Value& m = watched(r, kMessage);
  const Value* t = m.find("text");
  // A message without text reads as empty, so a check that searches it fails with an ordinary test
  // failure.
  return t ? t->asString() : "";
}

// Opens Settings, then Controls, with the keyboard, mouse or gamepad as each step says.
std::string openControls(const std::string& steps) {
  // The frames between the calls let each dialog open before the next line acts on it; the
  // caller's steps then start with the controls screen showing.
  return "frames 2\ncall MainMenuScipt.SettngBtn\nframes 2\nclick "
         "Canvas/SettingsDialog/Panel/Controls\nframes 2\n" +
         steps;
}

// How far the bus went in 3 s of level 1 holding `key`.
double metresDriven(const std::string& dir, const std::string& key) {
  // The objective and the choice of control scheme are answered first, so the key is held on a
  // level that is under way. The key name goes into both keydown and keyup, which keeps it from
  // staying down.
  std::string s =
      script(dir, "frames 1\ncall GameControl.objectiveok\ncall GameControl.ButtonControl\nkeydown " + key +
                      "\nwait 3\nkeyup " + key + "\n");
  // A run reports its watched values once, so the starting position comes from a second, very
  // short run of the same level with the same data folder and bindings.
  RunResult start = runGame({"--data-dir", dir, "--scene", "5", "--set-pref", "levelno=1", "--seconds",
                             "0.05", "--watch", "tag:Player"});
  RunResult r = runGame(
      {"--data-dir", dir, "--scene", "5", "--set-pref", "levelno=1", "--script", s, "--watch", "tag:Player"});
  EXPECT_EQ(r.status, 0) << r.stderrText;
  const Value* pa = watched(start, "tag:Player").find("position");
  const Value* pb = watched(r, "tag:Player").find("position");
  // No drive can measure -1, so a missing position fails the checks that the bus moved.
  if (!pa || !pb || pa->items().size() != 3 || pb->items().size() != 3) return -1;
  auto& a = pa->items();
  auto& b = pb->items();
  // Only the ground plane counts: 3 m along x and 4 m along z make 5 m, and a bus settling on its
  // wheels adds nothing.
  double dx = b[0].asNumber() - a[0].asNumber(), dz = b[2].asNumber() - a[2].asNumber();
  return std::sqrt(dx * dx + dz * dz);
}

TEST(ControlsScreen, AReboundKeyDrivesTheBusInTheNextRunAndConflictsAreRefused) {
  // Every run of this test shares this folder. The binding saved by the first run is what the
  // refusals, the drives and the reset below start from, so their order matters.
  std::string dir = freshDir("controls_rebind");
  // Keyboard alone: Return on the focused first field (the accelerator), then the new key.
  std::string s = script(dir, openControls("key Return\nframes 2\nkey I\nframes 2\n"));
  RunResult rebind = runGame({"--data-dir", dir, "--scene", "1", "--script", s, "--watch", kMessage});
  ASSERT_EQ(rebind.status, 0) << rebind.stderrText;
  EXPECT_NE(messageOf(rebind).find("Accelerator: I"), std::string::npos) << messageOf(rebind);
  Value saved = parseJsonFile(dir + "/bindings.json");
  // The new key replaces the whole list, so both Up and W are gone. The later check that Up no
  // longer drives rests on this.
  EXPECT_EQ(saved["actions"]["accelerate"]["keys"], Value::array({Value("I")}));

  struct Refused {
    const char* steps;
    const char* says;
  };
  for (const Refused& c : std::vector<Refused>{
           {"click Canvas/ControlsScreen/Panel/Row6Key\nframes 2\nkey I\nframes 2\n",
            "I is already the key of Accelerator"},
           {"click Canvas/ControlsScreen/Panel/Row6Key\nframes 2\nkey Tab\nframes 2\n",
            "Tab is kept for moving the focus"},
           {"click Canvas/ControlsScreen/Panel/Row12Pad\nframes 2\npad leftshoulder\nframes 2\n",
            "the gamepad's LB is already Left indicator"},
           {"click Canvas/ControlsScreen/Panel/Row12Pad\nframes 2\npad dpdown\nframes 2\n",
            "the gamepad's D-pad down is kept for the menus"},
           {"click Canvas/ControlsScreen/Panel/Row6Key\nframes 2\npad b\nframes 2\n", "Not changed."}}) {
    RunResult r = runGame({"--data-dir", dir, "--scene", "1", "--script", script(dir, openControls(c.steps)),
                           "--watch", kMessage});
    ASSERT_EQ(r.status, 0) << r.stderrText;
    EXPECT_NE(messageOf(r).find(c.says), std::string::npos) << messageOf(r);
  }
  // Read after all five refusals, so a change left behind by any one of them would show here.
  EXPECT_EQ(parseJsonFile(dir + "/bindings.json")["actions"]["horn"]["keys"], Value::array({Value("H")}))
      << "a refused key changes nothing";

  // Both drives must come before the reset below, which brings Up back.
  EXPECT_GT(metresDriven(dir, "I"), 3) << "the new key drives";
  EXPECT_LT(metresDriven(dir, "Up"), 0.5) << "the old one no longer does";

  // The mouse: over the Defaults button and press it; everything is back.
  RunResult reset = runGame({"--data-dir", dir, "--scene", "1", "--script",
                             script(dir, openControls("hover Canvas/ControlsScreen/Panel/Defaults\nclick "
                                                      "Canvas/ControlsScreen/Panel/Defaults\nframes 2\n")),
                             "--watch", kMessage});
  ASSERT_EQ(reset.status, 0) << reset.stderrText;
  // The reset leaves a file with the default keys written out, both of them and in this order.
  EXPECT_EQ(parseJsonFile(dir + "/bindings.json")["actions"]["accelerate"]["keys"],
            Value::array({Value("Up"), Value("W")}));
}

TEST(ControlsScreen, ADamagedBindingsFileIsNamedAndTheDefaultsApply) {
  std::string dir = freshDir("controls_damaged");
  writeFile(dir + "/bindings.json", "{\"actions\": {\"horn\": {\"keys\": [], \"pad\": \"\"}}}");
  // The broken entry is the horn's, yet the accelerator is tested: one bad action must not stop
  // the game or cost the others their keys. metresDriven also checks that the run ends with status
  // 0.
  EXPECT_GT(metresDriven(dir, "Up"), 3);
  // metresDriven gives back only a distance, so another short run is needed to read what was
  // printed.
  RunResult r = runGame({"--data-dir", dir, "--scene", "5", "--set-pref", "levelno=1", "--seconds", "0.1"});
  EXPECT_NE(r.stderrText.find(dir + "/bindings.json: horn: keys must be a list of key names"),
            std::string::npos)
      << r.stderrText;
}

TEST(ControlsScreen, TheReadmesTablesShowTheDefaultKeysAndButtons) {
  std::ifstream in(std::string(GS_TEST_DIR) + "/../README.md");
  std::stringstream ss;
  ss << in.rdbuf();
  std::string readme = ss.str();
  // The first column of the table rows: "| Up / W | accelerator |".
  auto rowWith = [&readme](const std::string& key) {
    // A match starts at the line break, so the cell's text begins 3 characters on and ends before
    // the next " |". The row "| Up / W | accelerator |" gives "Up / W", which splits into Up, /
    // and W.
    for (size_t at = readme.find("\n| "); at != std::string::npos; at = readme.find("\n| ", at + 1)) {
      std::string first = readme.substr(at + 3, readme.find(" |", at + 3) - at - 3);
      std::istringstream words(first);
      for (std::string w; words >> w;)
        if (w == key || w == key + "," || w == key + "/") return true;
    }
    return false;
  };
  // Turns the game's button names into the words the table uses. The lookup below throws on a
  // button not listed here, so a new default button needs an entry.
  const std::map<std::string, std::string> padFace = {
      {"x", "X"}, {"y", "Y"}, {"leftshoulder", "left"}, {"rightshoulder", "right"}};
  for (auto& a : ControlBindings::defaults()) {
    for (auto& k : a.keys) EXPECT_TRUE(rowWith(k)) << a.id << ": " << k;
    // An action may have no gamepad button, and then there is nothing to look for.
    if (!a.pad.empty()) {
      EXPECT_TRUE(rowWith(padFace.at(a.pad))) << a.id << ": " << a.pad;
    }
  }
}

}  // namespace
}  // namespace gs::e2e
