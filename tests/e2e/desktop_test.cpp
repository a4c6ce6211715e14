// The game as a desktop program: what it says about itself, what it prints, where it writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>

#include "app/options.h"
#include "app/watch.h"
#include "platform/input/script_player.h"
#include "tests/e2e/run_game.h"

namespace gs::e2e {
namespace {
namespace fs = std::filesystem;

bool hasNavCache(const std::string& dir) {
  // With an error code, a folder that does not exist gives an empty walk instead of an exception,
  // so the answer is simply false.
  std::error_code ec;
  for (auto& e : fs::directory_iterator(dir, ec))
    if (e.path().filename().string().rfind("navmesh-", 0) == 0) return true;
  return false;
}

TEST(Desktop, VersionAndHelpDescribeTheProgram) {
  RunResult v = runProgram({"--version"});
  EXPECT_EQ(v.status, 0);
  // regex_match must cover the whole output, so one extra line or a missing line break fails it.
  EXPECT_TRUE(std::regex_match(v.stdoutText, std::regex("garrison [0-9]+\\.[0-9]+\\.[0-9]+ \\(.+\\)\n")))
      << v.stdoutText;
  RunResult h = runProgram({"--help"});
  EXPECT_EQ(h.status, 0);
  EXPECT_TRUE(h.stderrText.empty()) << h.stderrText;
  const std::string& help = h.stdoutText;
  // A usage at the start of a help line, followed by its text or by a line break.
  auto listed = [&help](const std::string& usage) {
    // The search text is a line break, two spaces and the usage, so the character after the usage
    // is at + 3 + its length. A longer word that merely begins with it, as --scene does with --sc,
    // is passed over and the search goes on; at the end of the text a line break is assumed.
    for (size_t at = help.find("\n  " + usage); at != std::string::npos;
         at = help.find("\n  " + usage, at + 1)) {
      char next = at + 3 + usage.size() < help.size() ? help[at + 3 + usage.size()] : '\n';
      if (next == ' ' || next == '\n' || next == ',') return true;
    }
    return false;
  };
  // Everything the parser, the watches and the script player take is in the help.
  std::vector<std::string> flags = app::flagNames();
  // Guards the loop that follows: an empty list of flags would pass it without checking anything.
  EXPECT_NE(std::find(flags.begin(), flags.end(), "--fullscreen"), flags.end());
  for (auto& f : flags) EXPECT_TRUE(listed(f)) << f;
  for (auto& w : app::watchForms()) EXPECT_TRUE(listed(w.usage)) << w.usage;
  for (auto& c : ScriptPlayer::commands()) EXPECT_TRUE(listed(c.usage)) << c.usage;
  for (auto& e : app::exitStatuses()) EXPECT_TRUE(listed(std::to_string(e.status))) << e.status;
  // And every flag the help names is one the game takes.
  std::smatch m;
  // The match keeps iterators into the string it searched, so the loop needs a named string of its
  // own, which it cuts down to what follows each flag found.
  std::string text = help;
  for (std::regex flag("--[a-z-]+"); std::regex_search(text, m, flag); text = m.suffix())
    EXPECT_NE(std::find(flags.begin(), flags.end(), m.str()), flags.end()) << m.str();
}

TEST(Desktop, AFlagsValueFollowsItOrAnEqualsSign) {
  std::string err;
  // Both spellings are mixed on purpose. In --set-pref=levelno=2 only the first equals sign ends
  // the flag; the second belongs to the preference, giving the key levelno and the number 2.
  auto o = app::parseOptions(
      {"--seed=3", "--window=640x480", "--set-pref=levelno=2", "--fullscreen", "--scene", "4"}, err);
  ASSERT_TRUE(o) << err;
  EXPECT_EQ(o->seed, 3u);
  EXPECT_EQ(o->windowWidth, 640);
  EXPECT_TRUE(o->windowGiven && o->fullscreen);
  ASSERT_EQ(o->prefs.size(), 1u);
  EXPECT_EQ(o->prefs[0].key, "levelno");
  EXPECT_EQ(o->prefs[0].intValue, 2);
  EXPECT_EQ(o->scene, 4);
  struct Bad {
    std::vector<std::string> args;
    const char* says;
  };
  // One case for each way to go wrong: a value where none is taken, an empty value, an unknown
  // name and a missing value.
  for (const Bad& b : std::vector<Bad>{{{"--headless=1"}, "--headless takes no value"},
                                       {{"--seed="}, "--seed needs a whole number"},
                                       {{"--sead=3"}, "unknown flag \"--sead\""},
                                       {{"--dump"}, "--dump needs a value"}}) {
    EXPECT_FALSE(app::parseOptions(b.args, err)) << b.args[0];
    EXPECT_NE(err.find(b.says), std::string::npos) << err;
  }
}

TEST(Desktop, ANormalRunIsQuietAndLogsToTheStateFolder) {
  RunResult r = runGame({"--scene", "1", "--seconds", "1"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.stderrText, "");
  std::string logs = r.home + "/garrison-shuttle";
  ASSERT_TRUE(fs::exists(logs + "/garrison.log"));
  // The same run does have something to print once asked, so the silence above comes from the
  // default and not from an idle game.
  RunResult verbose = runGame({"--scene", "1", "--seconds", "1", "--verbose"});
  EXPECT_NE(verbose.stderrText.find("sounds in soundmanager : "), std::string::npos) << verbose.stderrText;
}

TEST(Desktop, TheNavigationCacheGoesToTheCacheFolderOrTheDataDir) {
  RunResult r = runGame({"--scene", "5", "--set-pref", "levelno=1", "--seconds", "0.1"});
  ASSERT_EQ(r.status, 0) << r.stderrText;
  EXPECT_TRUE(hasNavCache(r.home + "/garrison-shuttle"));  // $XDG_CACHE_HOME in this run
  std::string one = freshDir("one-folder");
  // With --data-dir the cache, the log and the preferences all land in the one folder, and the
  // last check makes sure the home side gets nothing.
  RunResult d = runGame({"--scene", "5", "--set-pref", "levelno=1", "--seconds", "0.1", "--data-dir", one});
  ASSERT_EQ(d.status, 0) << d.stderrText;
  EXPECT_TRUE(hasNavCache(one));
  EXPECT_TRUE(fs::exists(one + "/garrison.log"));
  EXPECT_TRUE(fs::exists(one + "/prefs.db"));
  EXPECT_FALSE(fs::exists(d.home + "/garrison-shuttle"));
}

TEST(Desktop, WithoutADisplayAWindowRunSaysSoInOneLine) {
  // All three variables are taken away because any of them could give the program a way to open a
  // window; no --headless is passed, so it wants one.
  RunResult r = runProgram({"--seconds", "1"}, "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(std::count(r.stderrText.begin(), r.stderrText.end(), '\n'), 1) << r.stderrText;
  EXPECT_NE(r.stderrText.find("no display"), std::string::npos) << r.stderrText;
  EXPECT_NE(r.stderrText.find("--headless"), std::string::npos) << r.stderrText;
}

TEST(Desktop, WithoutAHomeTheGameSaysSoInsteadOfWritingHere) {
  std::string here = freshDir("no-home");
  // The run starts inside the empty folder, so a relative data path that was taken at its word
  // would leave files there. An empty XDG variable counts as unset, which leaves HOME as the only
  // fallback, and that is gone.
  RunResult r = runProgram({"--headless", "--seconds", "0.1"},
                           "cd " + here + " && env -u HOME XDG_DATA_HOME=relative XDG_CONFIG_HOME=");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.stderrText.find("HOME is not set"), std::string::npos) << r.stderrText;
  EXPECT_TRUE(fs::is_empty(here)) << "nothing is written in the current folder";
}

TEST(Desktop, ContentComesFromTheEnvironmentOrTheFlag) {
  RunResult bad = runProgram({"--headless", "--seconds", "0.1"}, "GARRISON_CONTENT=/nonexistent");
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.stderrText.find("/nonexistent"), std::string::npos) << bad.stderrText;
  std::string copy = freshDir("content-copy");
  fs::copy(GS_CONTENT_DIR, copy, fs::copy_options::recursive);
  // The environment still names the folder that just failed, so a good run shows that the flag
  // wins over it.
  RunResult good =
      runProgram({"--headless", "--seconds", "0.1", "--content", copy}, "GARRISON_CONTENT=/nonexistent");
  EXPECT_EQ(good.status, 0) << good.stderrText;
}

}  // namespace
}  // namespace gs::e2e
