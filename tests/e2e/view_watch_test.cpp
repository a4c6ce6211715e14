// The "view" watch counts what the player's camera shows near by, headless too: in the town
// centre the chase camera sees the street's buildings; a menu without a town sees none.
#include <gtest/gtest.h>

#include "tests/e2e/run_game.h"

namespace gs::e2e {
namespace {

RunResult lookAt(const std::string& name, int level) {
  std::string dir = freshDir("view-" + name);
  return runGame({"--scene", "5", "--set-pref", "levelno=" + std::to_string(level), "--set-pref", "vehicle=0",
                  "--seed", "1", "--seconds", "2", "--data-dir", dir + "/data", "--watch", "view"});
}

TEST(ViewWatch, CountsWhatTheCameraShowsWithin150Metres) {
  RunResult centre = lookAt("centre", 10);
  ASSERT_EQ(centre.status, 0) << centre.stderrText;
  const Value& v = watched(centre, "view");
  ASSERT_TRUE(v.isObject()) << v.toString();
  auto count = [&](const char* what) { return v.find(what) ? v.find(what)->asNumber() : -1; };
  EXPECT_GE(count("buildings"), 20) << v.toString();   // both sides of the street
  EXPECT_LT(count("buildings"), 300) << v.toString();  // only within 150 m
  EXPECT_GE(count("people"), 0) << v.toString();
  EXPECT_GE(count("cars"), 0) << v.toString();
}

TEST(ViewWatch, IsNullOutsideAScene) {
  std::string dir = freshDir("view-menu");
  RunResult menu =
      runGame({"--scene", "1", "--seconds", "1", "--data-dir", dir + "/data", "--watch", "view"});
  ASSERT_EQ(menu.status, 0) << menu.stderrText;
  const Value& v = watched(menu, "view");
  EXPECT_TRUE(v.isNull() || (v.find("buildings") && v.find("buildings")->asNumber() == 0)) << v.toString();
}

}  // namespace
}  // namespace gs::e2e
