/*
 * Writes events through the JSON-lines analytics sink into a fresh temporary directory, then reads
 * the file back and parses each line. The clock is passed in as a function, so the time stamp can
 * be compared as exact text. Where the file is read, the sink has already been destroyed, so the
 * checks don't depend on when it flushes.
 */
#include "platform/services/analytics.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/log.h"

namespace gs {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> readLines(const fs::path& p) {
  std::ifstream in(p);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

class AnalyticsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/gs-analytics-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    path = dir / "analytics.jsonl";
  }
  void TearDown() override { fs::remove_all(dir); }
  // 2026-05-01T10:00:00.250Z
  static std::chrono::system_clock::time_point fixedTime() {
    // 1777629600 s and 250 ms; the remainder is what must appear as ".250Z".
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(1777629600250LL));
  }
  fs::path dir, path;
};

TEST_F(AnalyticsFile, LevelEventsAreOneJsonLineEach) {
  {
    JsonLinesAnalytics sink(path.string(), fixedTime);
    ASSERT_TRUE(sink.isOpen());
    sink.levelStart("level_start", 3);
    sink.levelComplete("level_complete", 3);
    sink.levelFailed("level_failed", 4);
  }
  auto lines = readLines(path);
  // Fatal on a mismatch, because the loop below uses the line number as an index into the three
  // expected entries.
  ASSERT_EQ(lines.size(), 3u);
  const std::pair<const char*, int> expected[] = {
      {"level_start", 3}, {"level_complete", 3}, {"level_failed", 4}};
  for (size_t i = 0; i < lines.size(); ++i) {
    auto j = nlohmann::json::parse(lines[i]);
    EXPECT_EQ(j.at("name"), expected[i].first);
    // The level_name parameter repeats the event's name; the level itself is told only by
    // level_index.
    EXPECT_EQ(j.at("params").at("level_name"), expected[i].first);
    EXPECT_EQ(j.at("params").at("level_index"), expected[i].second);
    EXPECT_TRUE(j.at("params").at("level_index").is_number_integer());
    EXPECT_EQ(j.at("time"), "2026-05-01T10:00:00.250Z");
    // Name, params and time, and no further key.
    EXPECT_EQ(j.size(), 3u);
  }
}

TEST_F(AnalyticsFile, AwkwardTextStaysOnOneLineAndLaterRunsAppend) {
  // Each temporary sink dies at the end of its statement, so the second one opens a file that
  // already holds a line and must add to it.
  JsonLinesAnalytics(path.string(), fixedTime).logEvent("first", {});
  JsonLinesAnalytics(path.string(), fixedTime)
      .logEvent("odd", {{"text", std::string("two\nlines \"quoted\" \xff")}, {"ratio", 0.5}});
  auto lines = readLines(path);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(nlohmann::json::parse(lines[0]).at("params"), nlohmann::json::object());
  auto odd = nlohmann::json::parse(lines[1]);
  EXPECT_EQ(odd.at("params").at("ratio"), 0.5);
  // A byte that is not UTF-8 becomes U+FFFD instead of losing the event.
  EXPECT_EQ(odd.at("params").at("text"), "two\nlines \"quoted\" \xEF\xBF\xBD");
}

TEST_F(AnalyticsFile, UnopenableFileIsLoggedAndEventsDropped) {
  std::vector<std::string> logs;
  setLogEcho(false);
  setLogSink([&](const std::string& l) { logs.push_back(l); });
  // The directory "missing" is never created, so the file can't be opened.
  JsonLinesAnalytics sink((dir / "missing" / "analytics.jsonl").string(), fixedTime);
  sink.levelStart("level_start", 1);
  // The log sink refers to the local list, so it is removed before that list goes away.
  setLogSink(nullptr);
  setLogEcho(true);
  EXPECT_FALSE(sink.isOpen());
  // One line although an event was sent too: the failed open is reported, the dropped event is
  // not.
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_NE(logs[0].find("missing/analytics.jsonl"), std::string::npos);
}

}  // namespace
}  // namespace gs
