// The replay theatre on the real game: the autopilot completes level 1, REPLAY plays the attempt
// back at 4x to the attempt's own final stateHash and comes back to the dialog, with nothing
// granted, saved or reported again; a saved replay plays again with --replay. The same check in a
// window (registered on its own in tests/CMakeLists.txt: it draws the level twice, minutes of
// llvmpipe).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/io/json.h"
#include "platform/render/virtual_display.h"
#include "tests/e2e/run_game.h"

namespace gs::e2e {
namespace {

namespace fs = std::filesystem;

// Level 1 ends (the autopilot, seed 5) well before frame 8700; then REPLAY, 4x, and SAVE
// (F5) while it plays.
std::string theatreScript(const std::string& dir, const std::string& extra = "") {
  return script(dir,
                "frames 8700\ncall GameControl.ReplayButtonClicked\nframes 1\nkey 4\nframes 600\nkey F5\n" +
                    extra + "frames 1700\n");
}

std::vector<std::string> level1(const std::string& dir) {
  return {"--data-dir", dir + "/data", "--autopilot", "--scene", "5", "--set-pref",
          "levelno=1",  "--set-pref",  "vehicle=0",   "--seed",  "5"};
}

size_t lines(const std::string& path) {
  std::ifstream in(path);
  size_t n = 0;
  for (std::string l; std::getline(in, l);) ++n;
  return n;
}

// What every theatre run must show: the replay matched the attempt at 4x in a quarter of its
// frames, and the run is back at the frozen dialog with the saved keys of the attempt alone
// (`live`: the same attempt, never replayed).
void expectReplayedOnce(const RunResult& r, const RunResult& live) {
  ASSERT_EQ(r.status, 0) << r.stderrText;
  ASSERT_EQ(live.status, 0) << live.stderrText;
  const Value& theatre = at(r.dump, "theatre");
  ASSERT_TRUE(theatre.isArray()) << r.stderrText;
  const Value* replay = nullptr;
  for (const auto& item : theatre.items())
    if (!at(item, "matched").isNull()) replay = &item;
  ASSERT_NE(replay, nullptr);
  EXPECT_EQ(at(*replay, "matched"), Value(true)) << at(*replay, "failure").toString();
  EXPECT_EQ(at(*replay, "replayHash"), at(*replay, "liveHash"));
  EXPECT_EQ(at(r.dump, "stateHash"), at(*replay, "liveHash")) << "back at the dialog as the attempt left it";
  EXPECT_EQ(at(r.dump, "stateHash"), at(live.dump, "stateHash"));
  EXPECT_EQ(at(*replay, "speed"), Value(4));
  double frames = at(*replay, "frames").asNumber(), shown = at(*replay, "shownFrames").asNumber();
  EXPECT_NEAR(shown, frames / 4, 2) << "4x shows the attempt in a quarter of its frames";
  EXPECT_NEAR(at(*replay, "shownSeconds").asNumber(), at(*replay, "attemptSeconds").asNumber() / 4, 0.1);
  EXPECT_EQ(watched(r, "Constants.LevelOver"), Value(true));
  EXPECT_EQ(at(r.dump, "timeScale"), Value(0.0));
  EXPECT_EQ(at(r.dump, "prefs"), at(live.dump, "prefs")) << "no reward, key or unlock comes of the replay";
  EXPECT_EQ(pref(r, "levelno"), Value(2));
}

std::string savedReplay(const std::string& dir) {
  for (const auto& e : fs::directory_iterator(dir + "/data/replays")) return e.path().string();
  return "";
}

TEST(ReplayTheatre, PlaysTheLevelBackAt4xToTheSameStateAndGrantsNothingAgain) {
  std::string dir = freshDir("theatre_headless");
  auto args = level1(dir);
  args.insert(args.end(), {"--script", theatreScript(dir), "--watch", "Constants.LevelOver"});
  RunResult r = runGame(args);
  std::string liveDir = freshDir("theatre_headless_live");
  auto liveArgs = level1(liveDir);
  liveArgs.insert(liveArgs.end(), {"--script", script(liveDir, "frames 8700\n")});
  RunResult live = runGame(liveArgs);
  expectReplayedOnce(r, live);
  EXPECT_EQ(lines(dir + "/data/analytics.jsonl"), lines(liveDir + "/data/analytics.jsonl"))
      << "the level's events are reported by the attempt alone";

  // The saved replay, played on its own: the same final state, and still nothing reported.
  std::string saved = savedReplay(dir);
  ASSERT_FALSE(saved.empty());
  EXPECT_EQ(fs::path(saved).filename().string().rfind("level1-", 0), 0u) << saved;
  RunResult again = runGame({"--data-dir", dir + "/data", "--replay", saved});
  ASSERT_EQ(again.status, 0) << again.stderrText;
  EXPECT_EQ(at(again.dump, "stateHash"), at(r.dump, "stateHash"));
  EXPECT_EQ(lines(dir + "/data/analytics.jsonl"), 2u) << "a replay reports no level events";
}

TEST(ReplayTheatreWindow, PlaysTheLevelBackInAWindow) {
  if (!std::getenv("GS_THEATRE_WINDOW"))
    GTEST_SKIP() << "runs as ReplayTheatre.InAWindow, with the time it needs";
  static VirtualDisplay display;
  if (!display.ok()) GTEST_SKIP() << display.error();
  std::string dir = freshDir("theatre_window");
  auto args = level1(dir);
  args.insert(args.end(),
              {"--window", "320x320", "--set-pref", "renderscale=0.25", "--script",
               theatreScript(dir, "screenshot " + dir + "/theatre.png\n"), "--screenshot",
               dir + "/dialog.png", "--watch", "Constants.LevelOver", "--dump", dir + "/dump.json"});
  RunResult r = runProgram(args);
  r.dump = parseJsonFile(dir + "/dump.json");
  // The same attempt headless: the window's frames are the same frames.
  std::string liveDir = freshDir("theatre_window_live");
  auto liveArgs = level1(liveDir);
  liveArgs.insert(liveArgs.end(),
                  {"--set-pref", "renderscale=0.25", "--script", script(liveDir, "frames 8700\n")});
  RunResult live = runGame(liveArgs);
  expectReplayedOnce(r, live);
  EXPECT_TRUE(fs::exists(dir + "/theatre.png"));
  EXPECT_TRUE(fs::exists(dir + "/dialog.png"));
}

}  // namespace
}  // namespace gs::e2e
