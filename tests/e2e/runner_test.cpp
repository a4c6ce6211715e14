// The headless runner's command line, dump, script and error handling, on the real game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/e2e/run_game.h"

namespace gs::e2e {
namespace {
namespace fs = std::filesystem;

// One simulated second gives exactly 60 frames, however long the run really takes. The two prefs
// cover both stored number kinds: levelno=3 must come back integral and tiltsens=1.5 must not.
TEST(Runner, OneSecondHeadlessWritesADumpOfTheStartupScene) {
  std::string data = freshDir("startup");
  auto r =
      runGame({"--data-dir", data, "--seconds", "1", "--set-pref", "levelno=3", "--set-pref", "tiltsens=1.5",
               "--watch", "Constants.LevelOver", "--watch", "tag:Player", "--watch", "startup"});
  ASSERT_EQ(r.status, 0) << r.stderrText;
  EXPECT_EQ(at(r.dump, "scene"), Value(0));
  EXPECT_EQ(at(r.dump, "frames"), Value(60));
  EXPECT_EQ(at(r.dump, "timeScale"), Value(1.0));
  EXPECT_EQ(at(r.dump, "listenerVolume"), Value(1.0));
  const Value& prefs = at(r.dump, "prefs");
  EXPECT_TRUE(at(prefs, "levelno").isIntegral());
  EXPECT_EQ(at(prefs, "levelno"), Value(3));
  EXPECT_FALSE(at(prefs, "tiltsens").isIntegral()) << "1.5 is stored as a float";
  const Value& watch = at(r.dump, "watch");
  EXPECT_EQ(at(watch, "Constants.LevelOver"), Value(false));
  // Nothing tagged Player exists in the startup scene, and watching it gives null instead of
  // failing the run.
  EXPECT_TRUE(at(watch, "tag:Player").isNull());
  EXPECT_EQ(at(at(watch, "startup"), "active"), Value(true));
  EXPECT_TRUE(fs::exists(data + "/prefs.db"));
}

// At 60 frames a second, wait 0.5 is 30 frames and frames 3 adds three, hence 33. The comment line
// in the script costs no frame.
TEST(Runner, ScriptWaitsCountRealFramesAndUntilStopsEarly) {
  std::string dir = freshDir("script");
  writeFile(dir + "/s.txt", "# half a second, then three frames\nwait 0.5\nframes 3\n");
  auto r = runGame({"--data-dir", dir + "/data", "--script", dir + "/s.txt"});
  ASSERT_EQ(r.status, 0) << r.stderrText;
  EXPECT_EQ(at(r.dump, "frames"), Value(33));

  // Five seconds would be 300 frames, but scene 5 is already loaded, so the condition holds after
  // the first frame and the run ends there.
  auto u = runGame({"--data-dir", dir + "/data", "--scene", "5", "--seconds", "5", "--until", "scene=5"});
  ASSERT_EQ(u.status, 0) << u.stderrText;
  EXPECT_EQ(at(u.dump, "frames"), Value(1));
  EXPECT_EQ(at(u.dump, "untilMet"), Value(true));
}

// Saves cash=4000 first, then lets every bad run that uses the same data dir also ask for cash=1.
// The last run must still read 4000, which shows that a refused command line writes none of its
// prefs, even the valid ones.
TEST(Runner, BadInputGivesOneLineAndStatusTwoAndKeepsWhatWasSaved) {
  std::string dir = freshDir("bad");
  std::string data = dir + "/data";
  // Zero seconds still stores the pref, so this is a quick way to prepare a save.
  ASSERT_EQ(runGame({"--data-dir", data, "--seconds", "0", "--set-pref", "cash=4000"}).status, 0);

  // A copy of the content with one broken scene file.
  std::string content = dir + "/content";
  fs::copy(GS_CONTENT_DIR, content, fs::copy_options::recursive);
  // The bad component sits on a child object so that the expected message has to name the whole
  // path, Menu/Play.
  writeFile(
      content + "/scenes/mainmenu.json",
      R"({"objects": [{"name": "Menu", "children": [{"name": "Play", "components": [{"type": "Constants", "speed": 2}]}]}]})");
  writeFile(dir + "/bad-script.txt", "wait 1\njump 3\n");
  fs::create_directories(dir + "/readonly");
  // Read and execute without write: the folder can be entered, but nothing can be created in it.
  // Root is not held back by these bits, so the case that needs them is added only for other
  // users.
  fs::permissions(dir + "/readonly", fs::perms::owner_read | fs::perms::owner_exec);
  bool root = ::geteuid() == 0;

  // A copy of the content where one file's text has `from` replaced by `to` (or is `to` whole).
  int copies = 0;
  // Each call makes its own numbered copy, so one case's damage never reaches another. Only the
  // first match is replaced. A missing `from` throws, since otherwise the case would run on
  // unchanged content and fail for a misleading reason.
  auto contentWith = [&](const std::string& file, const std::string& from, const std::string& to) {
    std::string c = dir + "/content" + std::to_string(++copies);
    fs::copy(GS_CONTENT_DIR, c, fs::copy_options::recursive);
    std::ifstream in(c + "/" + file);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    auto at = from.empty() ? std::string::npos : text.find(from);
    if (!from.empty() && at == std::string::npos) throw std::runtime_error(file + " has no " + from);
    writeFile(c + "/" + file, from.empty() ? to : text.replace(at, from.size(), to));
    return c;
  };
  // 30000 open brackets with their closing ones are well-formed JSON, so only the limit of 256
  // levels can refuse them.
  std::string deep;
  for (int i = 0; i < 30000; ++i) deep += "[";
  for (int i = 0; i < 30000; ++i) deep += "]";
  writeFile(dir + "/nan-script.txt", "wait nan\n");
  writeFile(dir + "/huge-script.txt", "frames 1e30\n");

  struct Case {
    std::vector<std::string> args;
    std::string message;
    // False for a case that passes its own --dump, so that runGame does not add a second one.
    bool dump = true;
  };
  // The content copies are made while this list is built, before the first case runs. The
  // levelsMin edit keeps the JSON well formed by giving the old number a new key: "levelsMin": 5
  // would become "levelsMin": 1e999, "was": 5. The value 1e39 fits a double but not a float, whose
  // largest value is about 3.4e38, so it covers a different limit from inf.
  std::vector<Case> cases = {
      {{"--frobnicate"}, "unknown flag \"--frobnicate\""},
      {{"--seed", "x"}, "--seed needs a whole number"},
      {{"--content", content}, "mainmenu.json: Menu/Play: Constants has no field \"speed\""},
      {{"--script", dir + "/missing.txt"}, "missing.txt: cannot be read"},
      {{"--script", dir + "/bad-script.txt"}, "bad-script.txt:2: unknown command \"jump\""},
      {{"--scene", "9"}, "--scene 9 is out of range"},
      {{"--watch", "Constants.Nope"}, "Constants has no field Nope"},
      {{"--watch", "type:Nope"}, "no component class Nope"},
      {{"--set-pref", "a=lots"}, "\"lots\" is neither an integer nor a finite number"},
      // Numbers that are not finite or do not fit.
      {{"--set-pref", "tiltsens=inf"},
       "--set-pref tiltsens: \"inf\" is neither an integer nor a finite number"},
      {{"--set-pref", "tiltsens=1e39"}, "\"1e39\" is neither an integer nor a finite number"},
      {{"--seconds", "nan"}, "--seconds needs a number of seconds from 0 to 86400, got \"nan\""},
      {{"--seconds", "inf"}, "--seconds needs a number of seconds"},
      {{"--seconds", "1e300"}, "--seconds needs a number of seconds"},
      {{"--script", dir + "/nan-script.txt"}, "nan-script.txt:1: wait: \"nan\" is not a valid number"},
      {{"--script", dir + "/huge-script.txt"}, "huge-script.txt:1: frames: 1e+30 is out of range"},
      {{"--content", contentWith("levels.json", "\"levelsMin\": ", "\"levelsMin\": 1e999, \"was\": ")},
       "levels.json: invalid JSON: number overflow"},
      {{"--content", contentWith("levels.json", "\"firstBay\": 0", "\"firstBay\": 1e30")},
       "levels.json: levels[0].firstBay: 1e+30 is out of range"},
      {{"--content", contentWith("levels.json", "", deep)}, "levels.json: nested deeper than 256 levels"},
      // Checked before --set-pref is written.
      {{"--content", contentWith("sounds.json", "\"sampleRate\": 44100", "\"sampleRate\": \"fast\"")},
       "sounds.json"},
      {{"--content", contentWith("sounds.json", "\"sampleRate\": 44100", "\"sampleRate\": 1e999")},
       "sounds.json: invalid JSON"},
      {{"--content", contentWith("sounds.json", "\"sampleRate\": 44100", "\"sampleRate\": " + deep)},
       "sounds.json: nested deeper than 256 levels"},
      {{"--screenshot", dir + "/shot.png"}, "--screenshot needs the window"},
      {{"--dump", dir + "/missing/dump.json"},
       "--dump " + dir + "/missing/dump.json: folder " + dir + "/missing does not exist",
       false},
  };
  if (!root) cases.push_back({{"--data-dir", dir + "/readonly/sub"}, "cannot be created"});
  for (auto& c : cases) {
    // The case's own flags follow these valid ones, so cash=1 has already been given when the bad
    // flag is reached.
    std::vector<std::string> args = {"--data-dir", data, "--seconds", "1", "--set-pref", "cash=1"};
    // This case brings its own data dir, so the shared one and the cash pref are left out.
    if (c.args[0] == "--data-dir") args = {"--seconds", "1"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto r = runGame(args, c.dump);
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_NE(r.stderrText.find(c.message), std::string::npos) << r.stderrText;
    // Exactly one newline means the message is a single line with nothing printed before or after
    // it.
    EXPECT_EQ(std::count(r.stderrText.begin(), r.stderrText.end(), '\n'), 1) << r.stderrText;
    // This says something only for cases with c.dump set; without it runGame never reads a dump.
    EXPECT_TRUE(r.dump.isNull()) << "nothing is written on bad input";
  }
  auto after = runGame({"--data-dir", data, "--seconds", "0"});
  EXPECT_EQ(at(at(after.dump, "prefs"), "cash"), Value(4000));
}

}  // namespace
}  // namespace gs::e2e
