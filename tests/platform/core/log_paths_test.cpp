// The log file's rotation and the folders the game reads from and writes to.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "tests/scratch_dir.h"

namespace gs {
namespace {
namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a missing log shows up as a failed
// comparison instead of an exception.
std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// With three files kept, four runs leave run 4 in garrison.log, run 3 in garrison.1.log and run 2
// in garrison.2.log. Run 1 has been pushed off the end, so no garrison.3.log may appear.
TEST(LogFile, EachRunGetsAFreshFileAndOnlyTheLastFewAreKept) {
  test::ScratchDir dir("log");
  setLogEcho(false);
  for (int run = 1; run <= 4; ++run) {
    ASSERT_TRUE(openRotatedLog(dir.path(), 3));
    logLine("run " + std::to_string(run));
    logWarning("careful");
  }
  setLogFile("");
  setLogEcho(true);
  EXPECT_EQ(slurp(dir.file("garrison.log")), "run 4\nwarning: careful\n");
  EXPECT_EQ(slurp(dir.file("garrison.1.log")), "run 3\nwarning: careful\n");
  EXPECT_EQ(slurp(dir.file("garrison.2.log")), "run 2\nwarning: careful\n");
  EXPECT_FALSE(fs::exists(dir.file("garrison.3.log")));
}

// The path handed over as the folder is a plain file, so no log can be created beneath it.
TEST(LogFile, AnUnwritableFolderIsReportedNotFatal) {
  test::ScratchDir dir("log");
  std::ofstream(dir.file("taken")) << "a file, not a folder";
  EXPECT_FALSE(openRotatedLog(dir.file("taken"), 3));
  logLine("still logs");  // and the console path keeps working
}

// Sets a variable, or unsets it when value is null, and puts the earlier state back at the end of
// the scope. The had flag tells a variable that was unset from one that was set but empty. Two of
// these on the same name nest correctly, because locals are destroyed in reverse order.
struct Env {
  std::string name, old;
  bool had;
  Env(const std::string& n, const char* value) : name(n), had(std::getenv(n.c_str()) != nullptr) {
    // Copied into a string first, since setenv may invalidate the pointer getenv returned.
    if (had) old = std::getenv(n.c_str());
    value ? ::setenv(n.c_str(), value, 1) : ::unsetenv(n.c_str());
  }
  ~Env() { had ? ::setenv(name.c_str(), old.c_str(), 1) : ::unsetenv(name.c_str()); }
};

// A warning is in the file at once; a crash writes what was buffered and names its signal last.
TEST(LogFile, AWarningIsWrittenAtOnceAndACrashLeavesALastLineNamingItsSignal) {
  test::ScratchDir scratch("log_crash");
  const std::string& dir = scratch.path();
  for (int sig : {SIGSEGV, SIGABRT}) {
    std::string path = dir + "/crash" + std::to_string(sig) + ".log";
    // The crash happens in a forked child so that the test program outlives it. The child leaves
    // through _exit, which skips the parent's exit handlers and test reporting.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      setLogEcho(false);
      setLogFile(path);
      logLine("a debug line, still buffered");
      logWarning("a warning");
      // The parent reads the file now: the warning (and the line before it) must be there.
      if (slurp(path).find("warning: a warning") == std::string::npos) ::_exit(3);
      // Logged after the warning, so no later warning pushes it out; it must reach the file
      // through the crash handling.
      logLine("the last debug line");
      ::raise(sig);
      ::_exit(4);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Code 3 means the warning was not in the file yet, 4 that raise returned, and 0 a normal
    // exit. Other exit codes pass, as does death by the signal.
    ASSERT_FALSE(WIFEXITED(status) &&
                 (WEXITSTATUS(status) == 3 || WEXITSTATUS(status) == 4 || WEXITSTATUS(status) == 0))
        << "exit " << WEXITSTATUS(status);
    std::string text = slurp(path);
    std::string last = std::string("crashed: signal ") + (sig == SIGSEGV ? "SIGSEGV" : "SIGABRT");
    EXPECT_NE(text.find("the last debug line\n" + last), std::string::npos) << text;
    if (WIFSIGNALED(status)) {
      EXPECT_EQ(WTERMSIG(status), sig) << "the signal's own action follows";
    }
  }
}

TEST(UserDirs, FollowTheXdgHomesThenHome) {
  Env home("HOME", "/home/player");
  {
    // The inner block ends this setting before the same variable is set to something else below.
    Env state("XDG_STATE_HOME", "/var/state");
    EXPECT_EQ(userDir("STATE", ".local/state"), "/var/state/garrison-shuttle");
  }
  Env state("XDG_STATE_HOME", "");  // empty counts as unset
  EXPECT_EQ(userDir("STATE", ".local/state"), "/home/player/.local/state/garrison-shuttle");
  Env cache("XDG_CACHE_HOME", nullptr);
  EXPECT_EQ(userDir("CACHE", ".cache"), "/home/player/.cache/garrison-shuttle");
  Env config("XDG_CONFIG_HOME", "relative/config");  // not absolute: ignored
  EXPECT_EQ(userDir("CONFIG", ".config"), "/home/player/.config/garrison-shuttle");
}

TEST(UserDirs, WithoutAHomeThereIsNoFolderRatherThanTheCurrentOne) {
  Env home("HOME", nullptr);
  Env data("XDG_DATA_HOME", "here");
  EXPECT_EQ(userDir("DATA", ".local/share"), "");
  // HOME is now set but relative, which must count the same as having none.
  Env relativeHome("HOME", "home/player");
  EXPECT_EQ(userDir("DATA", ".local/share"), "");
}

TEST(ContentDir, FoundBesideTheExecutableOrNamedByTheEnvironment) {
  // The build tree links content/ beside the programs' folder, as an install puts it in share/.
  std::string found = findContentDir();
  ASSERT_FALSE(found.empty());
  EXPECT_TRUE(fs::exists(fs::path(found) / "scenes" / "scenes.json"));
  EXPECT_TRUE(fs::exists(fs::path(found) / "fonts" / "DejaVuSans.ttf"));
  Env env("GARRISON_CONTENT", "/somewhere/else");
  EXPECT_EQ(findContentDir(), "/somewhere/else");
}

}  // namespace
}  // namespace gs
