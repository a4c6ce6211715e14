#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/state/DrivingScore.h"
#include "game/state/Keys.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs.h"

namespace {

DriveTally clean() {
  DriveTally t;
  t.observed = true;
  t.fuelPercent = 40;
  return t;
}

TEST(DrivingScore, FaultsCostPointsInTheirOwnPartAndFewerStars) {
  struct Case {
    const char* name;
    DriveTally tally;
    int comfort, rules, fuel, stars;
  };
  DriveTally brakes = clean(), reds = clean(), rough = clean(), dry = clean(), wrong = clean();
  brakes.harshBrakes = 3;  // 18 comfort points
  reds.redSignals = 2;     // 10 rules points
  reds.contacts = 1;       // 8 more
  wrong.wrongSideSeconds = 12.4f;
  dry.fuelPercent = 5;  // a fifth of the fuel that fills the fuel part
  rough.harshBrakes = 8, rough.harshTurns = 3, rough.bumps = 5, rough.jerks = 6;
  rough.redSignals = 3, rough.contacts = 4;
  const Case cases[] = {
      {"clean", clean(), 100, 100, 100, 3},
      {"harsh brakes", brakes, 82, 100, 100, 3},
      {"red lights and a contact", reds, 100, 82, 100, 3},
      {"wrong side", wrong, 100, 88, 100, 3},
      {"little fuel left", dry, 100, 100, 20, 3},
      {"rough", rough, 0, 53, 100, 1},
  };
  for (const Case& c : cases) {
    DriveScore s = scoreOf(c.tally);
    EXPECT_EQ(s.comfort, c.comfort) << c.name;
    EXPECT_EQ(s.rules, c.rules) << c.name;
    EXPECT_EQ(s.fuel, c.fuel) << c.name;
    EXPECT_EQ(s.stars, c.stars) << c.name;
  }
  // Worse driving never earns more.
  EXPECT_LT(scoreOf(rough).total, scoreOf(brakes).total);
  EXPECT_LT(scoreOf(brakes).total, scoreOf(clean()).total);
}

TEST(DrivingScore, StarsBeginAtTheWeightsThresholds) {
  ScoreWeights w;
  // Comfort alone moves the total: 45 % of it, with rules and fuel full (55 points).
  for (auto [harshBrakes, stars] :
       std::vector<std::pair<int, int>>{{0, 3}, {7, 3}, {8, 2}, {15, 2}, {16, 1}}) {
    DriveTally t = clean();
    t.harshBrakes = harshBrakes;
    EXPECT_EQ(scoreOf(t, w).stars, stars) << harshBrakes << " harsh brakes, total " << scoreOf(t, w).total;
  }
  EXPECT_NEAR(w.comfortShare + w.rulesShare + w.fuelShare, 1.0f, 1e-6f);
}

TEST(DrivingScore, BestsAreWrittenOnlyWhenImproved) {
  gs::Prefs::useMemory();
  BestsUpdate first = saveBests(1, 2, 200);
  EXPECT_TRUE(first.stars && first.time);
  EXPECT_EQ(gs::Prefs::getInt("stars1"), 2);
  EXPECT_FLOAT_EQ(gs::Prefs::getFloat("besttime1"), 200);
  // Worse on both: nothing moves.
  EXPECT_FALSE(saveBests(1, 1, 250).any());
  EXPECT_EQ(gs::Prefs::getInt("stars1"), 2);
  EXPECT_FLOAT_EQ(gs::Prefs::getFloat("besttime1"), 200);
  // Faster with fewer stars keeps the stars; more stars while slower keeps the time.
  BestsUpdate faster = saveBests(1, 1, 180);
  EXPECT_TRUE(faster.time && !faster.stars);
  BestsUpdate starrier = saveBests(1, 3, 300);
  EXPECT_TRUE(starrier.stars && !starrier.time);
  EXPECT_EQ(gs::Prefs::getInt("stars1"), 3);
  EXPECT_FLOAT_EQ(gs::Prefs::getFloat("besttime1"), 180);
  // Another level's keys, and no level at all.
  EXPECT_TRUE(saveBests(15, 1, 90).any());
  EXPECT_TRUE(gs::Prefs::hasKey("stars15") && gs::Prefs::hasKey("besttime15"));
  EXPECT_FALSE(saveBests(16, 3, 10).any());
  EXPECT_FALSE(saveBests(0, 3, 10).any());
  EXPECT_FALSE(gs::Prefs::hasKey("stars16") || gs::Prefs::hasKey("stars0"));
  // A time that is no time is never a best.
  EXPECT_FALSE(saveBests(2, 0, std::nanf("")).time);
  EXPECT_FALSE(saveBests(2, 0, -5).time);
}

// Saved data out of range reads as none, says so naming the key, and the next completion mends it.
TEST(DrivingScore, BadSavedBestsAreReportedAndReplaced) {
  std::vector<std::string> logs;
  gs::setLogSink([&](const std::string& l) { logs.push_back(l); });
  gs::Prefs::useMemory();
  gs::Prefs::setInt("stars3", 7);
  gs::Prefs::setFloat("besttime2", -1);
  gs::Prefs::setFloat("stars4", 2.5f);
  gs::Prefs::setFloat("besttime5", std::nanf(""));
  EXPECT_EQ(Keys::savedStars(3), 0);
  EXPECT_EQ(Keys::savedStars(4), 0);
  EXPECT_EQ(Keys::savedBestTime(2), 0);
  EXPECT_EQ(Keys::savedBestTime(5), 0);
  gs::setLogSink(nullptr);
  auto said = [&](const std::string& part) {
    for (auto& l : logs)
      if (l.find(part) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(said("stars3 7 is not a choice of this game (0 to 3)"));
  EXPECT_TRUE(said("stars4 2.5 is not a choice of this game"));
  EXPECT_TRUE(said("besttime2 -1 is not a time of this game"));
  EXPECT_TRUE(said("besttime5 nan is not a time of this game"));
  EXPECT_TRUE(saveBests(3, 1, 100).stars);
  EXPECT_EQ(gs::Prefs::getInt("stars3"), 1);
  EXPECT_TRUE(saveBests(2, 1, 100).time);
  EXPECT_FLOAT_EQ(gs::Prefs::getFloat("besttime2"), 100);
}

}  // namespace
