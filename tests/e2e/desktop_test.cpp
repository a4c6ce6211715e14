// The game as a desktop program: what it says about itself, what it prints, where it writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "app/options.h"
#include "tests/e2e/run_game.h"

namespace gs::e2e {
namespace {
namespace fs = std::filesystem;

bool hasNavCache(const std::string& dir) {
  std::error_code ec;
  for (auto& e : fs::directory_iterator(dir, ec))
    if (e.path().filename().string().rfind("navmesh-", 0) == 0) return true;
  return false;
}

TEST(Desktop, VersionAndHelpDescribeTheProgram) {
  RunResult v = runProgram({"--version"});
  EXPECT_EQ(v.status, 0);
  EXPECT_TRUE(std::regex_match(v.stdoutText, std::regex("garrison [0-9]+\\.[0-9]+\\.[0-9]+ \\(.+\\)\n")))
      << v.stdoutText;
  RunResult h = runProgram({"--help"});
  EXPECT_EQ(h.status, 0);
  EXPECT_TRUE(h.stderrText.empty()) << h.stderrText;
  // Every flag the help names is one the game takes.
  std::smatch m;
  std::string text = h.stdoutText;
  int flags = 0;
  for (std::regex flag("--[a-z-]+"); std::regex_search(text, m, flag); text = m.suffix(), ++flags) {
    std::string err, value = m.str() == "--window" ? "640x480" : "a=1";
    if (m.str() == "--seed" || m.str() == "--scene" || m.str() == "--seconds" || m.str() == "--hash-every")
      value = "1";
    EXPECT_TRUE(app::parseOptions({m.str()}, err) || app::parseOptions({m.str(), value}, err))
        << m.str() << ": " << err;
  }
  EXPECT_GE(flags, 18);
  for (const char* command : {"wait", "frames", "call", "keydown", "click", "move", "tilt", "stick", "quit"})
    EXPECT_NE(h.stdoutText.find("\n  " + std::string(command) + " "), std::string::npos) << command;
}

TEST(Desktop, ANormalRunIsQuietAndLogsToTheStateFolder) {
  RunResult r = runGame({"--scene", "1", "--seconds", "1"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.stderrText, "");
  std::string logs = r.home + "/garrison-shuttle";
  ASSERT_TRUE(fs::exists(logs + "/garrison.log"));
  RunResult verbose = runGame({"--scene", "1", "--seconds", "1", "--verbose"});
  EXPECT_NE(verbose.stderrText.find("sounds in soundmanager : "), std::string::npos) << verbose.stderrText;
}

TEST(Desktop, TheNavigationCacheGoesToTheCacheFolderOrTheDataDir) {
  RunResult r = runGame({"--scene", "5", "--set-pref", "levelno=1", "--seconds", "0.1"});
  ASSERT_EQ(r.status, 0) << r.stderrText;
  EXPECT_TRUE(hasNavCache(r.home + "/garrison-shuttle"));  // $XDG_CACHE_HOME in this run
  std::string one = freshDir("one-folder");
  RunResult d = runGame({"--scene", "5", "--set-pref", "levelno=1", "--seconds", "0.1", "--data-dir", one});
  ASSERT_EQ(d.status, 0) << d.stderrText;
  EXPECT_TRUE(hasNavCache(one));
  EXPECT_TRUE(fs::exists(one + "/garrison.log"));
  EXPECT_TRUE(fs::exists(one + "/prefs.db"));
  EXPECT_FALSE(fs::exists(d.home + "/garrison-shuttle"));
}

TEST(Desktop, WithoutADisplayAWindowRunSaysSoInOneLine) {
  RunResult r = runProgram({"--seconds", "1"}, "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(std::count(r.stderrText.begin(), r.stderrText.end(), '\n'), 1) << r.stderrText;
  EXPECT_NE(r.stderrText.find("no display"), std::string::npos) << r.stderrText;
  EXPECT_NE(r.stderrText.find("--headless"), std::string::npos) << r.stderrText;
}

TEST(Desktop, ContentComesFromTheEnvironmentOrTheFlag) {
  RunResult bad = runProgram({"--headless", "--seconds", "0.1"}, "GARRISON_CONTENT=/nonexistent");
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.stderrText.find("/nonexistent"), std::string::npos) << bad.stderrText;
  std::string copy = freshDir("content-copy");
  fs::copy(GS_CONTENT_DIR, copy, fs::copy_options::recursive);
  RunResult good =
      runProgram({"--headless", "--seconds", "0.1", "--content", copy}, "GARRISON_CONTENT=/nonexistent");
  EXPECT_EQ(good.status, 0) << good.stderrText;
}

}  // namespace
}  // namespace gs::e2e
