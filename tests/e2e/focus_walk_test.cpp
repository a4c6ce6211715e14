// Where the arrows (the d-pad) take the focus on the game's own screens: each walk opens a screen
// in the real game, then presses one key after another, and after each the focused control must
// be the one a player expects: Up and Down go row by row, Left and Right along the row.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/io/json.h"
#include "tests/e2e/run_game.h"

namespace gs::e2e {
namespace {

struct Step {
  const char* press;  // a script line that presses one key or gamepad button
  const char* focus;  // the focused control afterwards
};

struct Walk {
  const char* name;
  const char* scene;
  std::string setup;  // script lines that open the screen
  const char* start;  // the control the screen focuses first
  std::vector<Step> steps;
  bool shortTank = false;  // level 1 on a short tank (see shortTankContent)
};

void PrintTo(const Walk& w, std::ostream* os) { *os << w.name; }

const char* kSettings = "frames 2\ncall MainMenuScipt.SettngBtn\nframes 3\n";
const char* kGarageWithAdvert =  // from start-up, so the advert network is up and offers a video
    "wait 2.5\nclick Canvas/Menu/Play\nframes 3\nclick Canvas/Career\nclick Canvas/Play\nframes 3\n"
    "click Canvas/Levels/Level1\nwait 3\n";
// Level 1 from start-up on a short tank, driven by nobody until it is down to its last 15 %, where
// the game offers a video for fuel.
const std::string kFuelOffer =
    std::string(kGarageWithAdvert) +
    "click Canvas/Play\nwait 2\nkey Return\nframes 3\nkey Return\nframes 3\nwait 210\n";
// Level 1 under way: the objective's OK, then the buttons scheme the control dialog focuses first.
const std::string kLevelStarted = "frames 2\nkey Return\nframes 3\nkey Return\nframes 3\n";

const std::vector<Walk> kWalks = {
    {"ControlsScreenDownTheColumnAndAcross",
     "1",
     std::string(kSettings) + "call MainMenuScipt.OpenControls\nframes 3\n",
     "Canvas/ControlsScreen/Panel/Row0Key",
     {{"key Down", "Canvas/ControlsScreen/Panel/Row1Key"},
      {"key Right", "Canvas/ControlsScreen/Panel/Row1Pad"},
      {"key Right", "Canvas/ControlsScreen/Panel/Row8Key"},
      {"pad dpdown", "Canvas/ControlsScreen/Panel/Row9Key"},
      {"key Left", "Canvas/ControlsScreen/Panel/Row2Pad"}}},
    {"AboutScreen",
     "1",
     "frames 2\ncall MainMenuScipt.OpenAbout\nframes 3\n",
     "Canvas/AboutScreen/Panel/Close",
     {{"key Down", "Canvas/AboutScreen/Panel/Close"}}},
    {"SettingsDownTheRowsAndBackUp",
     "1",
     kSettings,
     "Canvas/SettingsDialog/Panel/Sound/Volume",
     {{"key Down", "Canvas/SettingsDialog/Panel/Music/Volume"},
      {"key Down", "Canvas/SettingsDialog/Panel/Transmission/Toggle"},
      {"key Down", "Canvas/SettingsDialog/Panel/Shadows/Toggle"},
      {"key Down", "Canvas/SettingsDialog/Panel/RenderScale/Toggle"},
      {"key Down", "Canvas/SettingsDialog/Panel/Tilt/Slider"},
      {"key Down", "Canvas/SettingsDialog/Panel/Close"},
      {"key Up", "Canvas/SettingsDialog/Panel/Tilt/Slider"},
      {"key Up", "Canvas/SettingsDialog/Panel/RenderScale/Toggle"},
      {"key Up", "Canvas/SettingsDialog/Panel/Shadows/Toggle"},
      {"key Up", "Canvas/SettingsDialog/Panel/Transmission/Toggle"},
      {"key Up", "Canvas/SettingsDialog/Panel/Music/Toggle"},
      {"key Up", "Canvas/SettingsDialog/Panel/Sound/Toggle"}}},
    {"SettingsOnTheGamepad",
     "1",
     kSettings,
     "Canvas/SettingsDialog/Panel/Sound/Volume",
     {{"pad dpdown", "Canvas/SettingsDialog/Panel/Music/Volume"},
      {"pad dpdown", "Canvas/SettingsDialog/Panel/Transmission/Toggle"},
      {"pad dpup", "Canvas/SettingsDialog/Panel/Music/Toggle"},
      {"pad dpleft", "Canvas/SettingsDialog/Panel/Music/Volume"}}},
    {"MainMenuRowByRow",
     "1",
     "frames 2\n",
     "Canvas/Menu/Play",
     {{"key Down", "Canvas/Menu/Settings"},
      {"key Down", "Canvas/Menu/RateUs"},
      {"key Right", "Canvas/Menu/MoreApps"},
      {"key Down", "Canvas/Menu/Exit"},
      {"key Down", "Canvas/Privacy"},
      {"key Up", "Canvas/Menu/Exit"},
      {"key Up", "Canvas/Menu/RateUs"}}},
    {"ExitDialog",
     "1",
     "frames 2\nkey Escape\nframes 3\n",
     "Canvas/ExitDialog/Panel/No",
     {{"key Left", "Canvas/ExitDialog/Panel/Yes"}, {"key Right", "Canvas/ExitDialog/Panel/No"}}},
    {"ModeSelection",
     "2",
     "frames 2\n",
     "Canvas/Play",
     {{"key Up", "Canvas/Career"},
      {"key Right", "Canvas/Free"},
      {"key Down", "Canvas/Play"},
      {"key Up", "Canvas/Career"},
      {"key Up", "Canvas/Back"}}},
    {"LevelGrid",
     "3",
     "frames 2\n",
     "Canvas/Levels/Level1",
     {{"key Down", "Canvas/Locks/Lock6"},
      {"key Right", "Canvas/Locks/Lock7"},
      {"key Up", "Canvas/Locks/Lock2"},
      {"key Up", "Canvas/Back"},
      {"key Down", "Canvas/Levels/Level1"}}},
    {"GarageWithTheVideoOfferOnTheGamepad",
     "0",
     kGarageWithAdvert,
     "Canvas/Play",
     {{"pad dpleft", "Canvas/WatchVideo"},
      {"pad dpup", "Canvas/Prev"},
      {"pad dpup", "Canvas/Back"},
      {"pad dpright", "Canvas/Prev"},  // not the video button far below
      {"pad dpdown", "Canvas/WatchVideo"},
      {"pad dpright", "Canvas/Play"},
      {"pad dpup", "Canvas/Next"}}},
    {"ControlSchemeDialog",
     "5",
     "frames 2\nkey Return\nframes 3\n",
     "Canvas/ControlDialog/Panel/Buttons",
     {{"key Left", "Canvas/ControlDialog/Panel/Wheel"}, {"key Left", "Canvas/ControlDialog/Panel/Tilt"}}},
    {"PauseDialog",
     "5",
     kLevelStarted + "key Escape\nframes 3\n",
     "Canvas/PauseDialog/Panel/Resume",
     {{"key Right", "Canvas/PauseDialog/Panel/Restart"},
      {"key Right", "Canvas/PauseDialog/Panel/MainMenu"},
      {"key Left", "Canvas/PauseDialog/Panel/Restart"}}},
    {"FuelOfferOfAVideo",
     "0",
     kFuelOffer,
     "Canvas/FuelDialog/Panel/WatchVideo",
     {{"key Right", "Canvas/FuelDialog/Panel/NoThanks"}},
     true},
    {"LevelCompleteDialog",
     "5",
     kLevelStarted + "call GameCompleteScript.LevelComplete\nframes 3\n",
     "Canvas/LevelComplete/Panel/Next",
     {{"key Right", "Canvas/LevelComplete/Panel/Restart"},
      {"key Right", "Canvas/LevelComplete/Panel/MainMenu"}}},
    {"LevelFailedDialog",
     "5",
     kLevelStarted + "call GameCompleteScript.LevelFail\nframes 3\n",
     "Canvas/LevelFailed/Panel/Restart",
     {{"pad dpright", "Canvas/LevelFailed/Panel/MainMenu"},
      {"pad dpleft", "Canvas/LevelFailed/Panel/Restart"}}},
};

// A copy of the content under DIR whose first level's tank is the shortest its route allows, 4 min.
std::string shortTankContent(const std::string& dir) {
  std::string content = dir + "/content";
  std::filesystem::copy(GS_CONTENT_DIR, content, std::filesystem::copy_options::recursive);
  Value levels = parseJsonFile(content + "/levels.json");
  levels["levels"].items()[0]["levelsMin"] = Value(4.0);
  writeJsonFile(content + "/levels.json", levels);
  return content;
}

// The focused control's path after the walk's setup and its first `n` steps.
std::string focusAfter(const Walk& w, size_t n, const std::string& dataDir, const std::string& content) {
  std::string text = w.setup;
  for (size_t i = 0; i < n; ++i) text += std::string(w.steps[i].press) + "\nframes 2\n";
  std::string dir = freshDir(std::string(w.name) + "_" + std::to_string(n));
  std::vector<std::string> args = {"--data-dir",       dataDir,          "--scene",   w.scene,   "--set-pref",
                                   "unlocklevelno3=1", "--set-pref",     "levelno=1", "--watch", "focus",
                                   "--script",         script(dir, text)};
  if (!content.empty()) args.insert(args.end(), {"--content", content});
  auto r = runGame(args);
  EXPECT_EQ(r.status, 0) << r.stderrText;
  const Value& path = at(watched(r, "focus"), "path");
  return path.isString() ? path.asString() : "(none)";
}

class FocusWalk : public ::testing::TestWithParam<Walk> {};

TEST_P(FocusWalk, EachArrowLeadsWhereThePlayerExpects) {
  const Walk& w = GetParam();
  // The walk's runs share a data dir, so the navigation mesh is baked once; nothing one of them
  // saves moves the next one's focus.
  std::string data = freshDir(std::string(w.name) + "_data");
  std::string content = w.shortTank ? shortTankContent(freshDir(std::string(w.name) + "_content")) : "";
  EXPECT_EQ(focusAfter(w, 0, data, content), w.start) << "first focus";
  for (size_t i = 0; i < w.steps.size(); ++i)
    EXPECT_EQ(focusAfter(w, i + 1, data, content), w.steps[i].focus)
        << w.steps[i].press << " from " << (i ? w.steps[i - 1].focus : w.start);
}

INSTANTIATE_TEST_SUITE_P(Screens, FocusWalk, ::testing::ValuesIn(kWalks),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gs::e2e
