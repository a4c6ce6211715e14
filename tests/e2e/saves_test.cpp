// What the game does when its saves or caches in the data dir let it down.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "tests/e2e/run_game.h"

namespace gs::e2e {
namespace {
namespace fs = std::filesystem;

size_t countOf(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(Saves, AStoreLockedByAnotherProcessIsReportedAndLosesNothing) {
  std::string data = freshDir("locked") + "/data";
  ASSERT_EQ(runGame({"--data-dir", data, "--seconds", "0", "--set-pref", "cash=4000"}).status, 0);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((data + "/prefs.db").c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  auto r = runGame({"--data-dir", data, "--seconds", "3", "--set-pref", "cash=1"});
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  // The run played on with its value, kept retrying, and its exit status says it failed.
  EXPECT_EQ(r.status, 3) << r.stderrText;
  EXPECT_EQ(at(at(r.dump, "prefs"), "cash"), Value(1));
  EXPECT_EQ(countOf(r.stderrText, "garrison: progress could not be saved (cash"), 1u) << r.stderrText;
  auto after = runGame({"--data-dir", data, "--seconds", "0"});
  EXPECT_EQ(after.status, 0);
  EXPECT_EQ(at(at(after.dump, "prefs"), "cash"), Value(4000));
}

TEST(Saves, ADamagedNavmeshCacheIsDeletedAndRebakedWithOneLine) {
  std::string data = freshDir("navcache") + "/data";
  ASSERT_EQ(runGame({"--data-dir", data, "--scene", "5", "--seconds", "0.1"}).status, 0);
  fs::path cache;
  for (auto& e : fs::directory_iterator(data))
    if (e.path().filename().string().starts_with("navmesh-")) cache = e.path();
  ASSERT_FALSE(cache.empty());
  // A bake cut short, as a full disk or a killed write would leave it.
  fs::resize_file(cache, fs::file_size(cache) - 100);
  auto r = runGame({"--data-dir", data, "--scene", "5", "--seconds", "0.1"});
  EXPECT_EQ(r.status, 0) << r.stderrText;
  EXPECT_EQ(countOf(r.stderrText, "navmesh cache " + cache.string() + " is damaged"), 1u) << r.stderrText;
  EXPECT_TRUE(fs::exists(cache));
  auto again = runGame({"--data-dir", data, "--scene", "5", "--seconds", "0.1"});
  EXPECT_EQ(countOf(again.stderrText, "is damaged"), 0u) << again.stderrText;
}

}  // namespace
}  // namespace gs::e2e
