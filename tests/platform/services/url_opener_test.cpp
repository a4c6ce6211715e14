/*
 * Tests the opening of web links at three levels: the check on the address text, the open call
 * with a recording launcher, and the real process spawner. An address must pass the check before
 * it reaches the launcher, and a refusal or a failed launch gives false and a log line. The
 * spawner tests try real program names and look at the files or the error text that result.
 */
#include "platform/services/url_opener.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/core/log.h"

namespace gs {
namespace {

namespace fs = std::filesystem;

TEST(UrlOpener, OnlyWebAddressesPass) {
  // The cases together ask for http or https in either letter case, then "//" and a host that is
  // not empty, with no space or line break anywhere. Nothing may stand before the scheme: a
  // leading "-" could be taken for an option by the program that receives the address.
  const std::pair<const char*, bool> cases[] = {
      {"https://example.org/privacy", true},
      {"http://example.org", true},
      {"HTTPS://Example.org/A?b=c#d", true},
      {"https://example.org/store?id=com.garrison.shuttle&hl=en", true},
      {"", false},
      {"https://", false},
      {"https:///etc/passwd", false},
      {"http:example.org", false},
      {"ftp://example.org", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"market://details?id=com.garrison.shuttle", false},
      {"mailto:someone@example.org", false},
      {" https://example.org", false},
      {"https://example.org/a b", false},
      {"https://example.org/\n--help", false},
      {"-https://example.org", false},
  };
  for (auto [url, ok] : cases) EXPECT_EQ(UrlOpener::isWebUrl(url), ok) << '"' << url << '"';
}

class UrlOpenerCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    setLogEcho(false);
    setLogSink([this](const std::string& l) { logs.push_back(l); });
  }
  void TearDown() override {
    setLogSink(nullptr);
    setLogEcho(true);
  }
  UrlOpener recording(bool succeed) {
    // Captures the fixture, so the opener must not outlive the test. The error text is set only on
    // failure, and the opener is expected to carry it into the log.
    return UrlOpener([this, succeed](const std::vector<std::string>& argv, std::string& error) {
      launched.push_back(argv);
      if (!succeed) error = "no such program";
      return succeed;
    });
  }
  std::vector<std::vector<std::string>> launched;
  std::vector<std::string> logs;
};

TEST_F(UrlOpenerCalls, WebAddressGoesToXdgOpenAsOneArgument) {
  auto opener = recording(true);
  // The characters ; & $ ( ) mean something to a shell, so their unchanged arrival shows that the
  // address was neither split nor expanded.
  EXPECT_TRUE(opener.open("https://example.org/a;b&c$(d)"));
  ASSERT_EQ(launched.size(), 1u);
  EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", "https://example.org/a;b&c$(d)"}));
  EXPECT_TRUE(logs.empty());
}

TEST_F(UrlOpenerCalls, OtherSchemesAreRefusedWithALogLine) {
  auto opener = recording(true);
  EXPECT_FALSE(opener.open("file:///etc/passwd"));
  // This launcher would have succeeded, so the refusal comes from the address check, before any
  // launch.
  EXPECT_TRUE(launched.empty());
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_NE(logs[0].find("file:///etc/passwd"), std::string::npos);
}

TEST_F(UrlOpenerCalls, LauncherFailureIsLogged) {
  auto opener = recording(false);
  EXPECT_FALSE(opener.open("https://example.org"));
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_NE(logs[0].find("no such program"), std::string::npos);
}

// The real spawner, on harmless programs: arguments arrive verbatim, never through a shell.
TEST(UrlOpenerSpawn, PassesArgumentsVerbatimWithoutAShell) {
  char tmpl[] = "/tmp/gs-spawn-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  // A shell given this name unquoted would split it at the spaces and run a second command; passed
  // verbatim, it is one odd file name.
  fs::path target = fs::path(tmpl) / "a b; touch pwned $(id)";
  std::string error;
  ASSERT_TRUE(UrlOpener::spawnDetached({"touch", target.string()}, error)) << error;
  // The program runs detached and may finish after the call returns, so its file is awaited for up
  // to 500 × 10 ms = 5 s.
  for (int i = 0; i < 500 && !fs::exists(target); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(fs::exists(target));
  // A relative path, because a second command would have left its file in the working directory.
  EXPECT_FALSE(fs::exists("pwned"));
  // Exactly one entry: a name split into pieces could have left others beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(tmpl), fs::directory_iterator()), 1);
  fs::remove_all(tmpl);
}

TEST(UrlOpenerSpawn, MissingProgramIsReported) {
  std::string error;
  // A program that can't be started must be reported by the call itself, detached or not, with its
  // name in the error.
  EXPECT_FALSE(UrlOpener::spawnDetached({"gs-no-such-program-anywhere", "https://example.org"}, error));
  EXPECT_NE(error.find("gs-no-such-program-anywhere"), std::string::npos) << error;
}

}  // namespace
}  // namespace gs
