// The driving score in whole-game runs: the autopilot's careful level 1 earns its stars and best
// time, a rough attempt on the same level (harsh braking, kerbs, red lights, with the script at
// the wheel for a stretch) earns fewer and lowers neither, and bad saved bests are mended.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/run_game.h"

namespace gs::e2e {
namespace {

const char* const kScore = "Canvas/LevelComplete/Panel/Score";

// The script takes the wheel once the soldiers ride (the autopilot boards them by 100 s): three
// rounds of flooring it, stamping on the brake and swerving onto the kerb, then hands back.
std::string roughStretch() {
  // A round lasts 3 + 1.2 + 1.2 + 1.2 + 1 = 7.6 s. Up stays down through both swerves, so the bus
  // crosses the road under power, and every key is released again before the round ends.
  std::string round =
      "keydown Up\nwait 3\nkeyup Up\nkeydown Down\nwait 1.2\nkeyup Down\n"
      "keydown Up\nkeydown Left\nwait 1.2\nkeyup Left\nkeydown Right\nwait 1.2\nkeyup Right\nkeyup Up\n"
      "keydown Down\nwait 1\nkeyup Down\n";
  // The autopilot lets go before the first key and takes over after the last, so the two never
  // steer at once. The script ends after about 100 + 22.8 + 300 = 423 s, inside the 600 s levelOne
  // allows.
  return "wait 100\ncall Autopilot.HandsOff\n" + round + round + round + "call Autopilot.HandsOn\nwait 300\n";
}

RunResult levelOne(const std::string& data, std::vector<std::string> extra = {}) {
  // The seed and level are fixed, so two runs differ only in the saved data and the extra
  // arguments. The 600 s are a ceiling; the run normally ends when the level is over.
  std::vector<std::string> args = {"--autopilot",
                                   "--data-dir",
                                   data,
                                   "--scene",
                                   "5",
                                   "--set-pref",
                                   "levelno=1",
                                   "--seed",
                                   "11",
                                   "--seconds",
                                   "600",
                                   "--until",
                                   "Constants.LevelOver=true",
                                   "--watch",
                                   "score",
                                   "--watch",
                                   "Canvas/LevelComplete",
                                   "--watch",
                                   std::string(kScore) + "/NewBest",
                                   "--watch",
                                   std::string(kScore) + "/Breakdown",
                                   "--watch",
                                   std::string(kScore) + "/Stars/Star1/Full"};
  args.insert(args.end(), extra.begin(), extra.end());
  return runGame(args);
}

int number(const Value& v) { return static_cast<int>(v.asNumber()); }

TEST(DrivingScore, CarefulLevelOneSavesItsBestsAndARoughAttemptEarnsFewerAndLowersNone) {
  // Both attempts use this folder, so the second one meets the bests the first one saved.
  std::string dir = freshDir("score_bests");
  auto careful = levelOne(dir + "/data");
  ASSERT_EQ(careful.status, 0) << careful.stderrText;
  // The run also ends when its time is up, so the dialog is what proves the level was completed.
  ASSERT_EQ(at(watched(careful, "Canvas/LevelComplete"), "active"), Value(true));
  const Value& score = watched(careful, "score");
  EXPECT_EQ(at(score, "final"), Value(true));
  // Kept for later: the same number must be in the preferences now and still be there after the
  // rough attempt.
  const int stars = number(at(score, "stars"));
  EXPECT_GE(stars, 2) << "the autopilot drives carefully: " << score.toString();
  EXPECT_LE(stars, 3);
  EXPECT_EQ(pref(careful, "stars1"), Value(stars));
  const double best = pref(careful, "besttime1").asNumber();
  EXPECT_NEAR(best, careful.dump.find("time")->asNumber(), 2.0) << "the drive's own seconds";
  EXPECT_EQ(at(score, "newBest"), Value(true));
  EXPECT_EQ(at(watched(careful, std::string(kScore) + "/NewBest"), "active"), Value(true));
  EXPECT_EQ(at(watched(careful, std::string(kScore) + "/Stars/Star1/Full"), "active"), Value(true));
  EXPECT_NE(at(watched(careful, std::string(kScore) + "/Breakdown"), "text").asString().find("Comfort "),
            std::string::npos);

  auto rough = levelOne(dir + "/data", {"--script", script(dir, roughStretch())});
  ASSERT_EQ(rough.status, 0) << rough.stderrText;
  const Value& worse = watched(rough, "score");
  EXPECT_EQ(at(worse, "final"), Value(true)) << "the autopilot finishes what the script began";
  // The script brakes twice a round, six times in all, and two harsh ones are enough, so small
  // changes in the driving do not break the test.
  EXPECT_GE(number(at(worse, "harshBrakes")), 2) << worse.toString();
  EXPECT_GE(number(at(worse, "bumps")), 2) << "kerbs";
  EXPECT_GE(number(at(worse, "redSignals")), 1);
  // Compared with the careful drive instead of with 0, since that one may cross the line for a
  // moment too.
  EXPECT_GT(at(worse, "wrongSideSeconds").asNumber(), at(score, "wrongSideSeconds").asNumber())
      << "the swerves cross the centre line";
  // This must hold for the checks on the bests to mean anything: with equal stars, an overwritten
  // best would look the same as a kept one.
  EXPECT_LT(number(at(worse, "stars")), stars) << worse.toString() << " against " << score.toString();
  EXPECT_LT(number(at(worse, "comfort")), number(at(score, "comfort")));
  // Fewer stars and a slower drive: both bests stay.
  EXPECT_EQ(at(worse, "newBest"), Value(false));
  EXPECT_EQ(at(watched(rough, std::string(kScore) + "/NewBest"), "active"), Value(false));
  EXPECT_EQ(pref(rough, "stars1"), Value(stars));
  // The saved time has to be the very same number, so this allows no margin of seconds as the
  // check on the first drive does.
  EXPECT_DOUBLE_EQ(pref(rough, "besttime1").asNumber(), best);
}

TEST(DrivingScore, SavedBestsOutOfRangeAreReportedAndReplacedByTheNextCompletion) {
  std::string dir = freshDir("score_bad");
  // Both values would be unbeatable if they were believed: no drive earns more than 7 stars or
  // takes less than -1 s. Finding ordinary bests afterwards shows that they were set aside.
  auto r = levelOne(dir + "/data", {"--set-pref", "stars1=7", "--set-pref", "besttime1=-1"});
  ASSERT_EQ(r.status, 0) << r.stderrText;
  EXPECT_NE(r.stderrText.find("stars1 7 is not a choice of this game (0 to 3)"), std::string::npos)
      << r.stderrText;
  EXPECT_NE(r.stderrText.find("besttime1 -1 is not a time of this game"), std::string::npos);
  const int stars = number(pref(r, "stars1"));
  EXPECT_GE(stars, 1);
  EXPECT_LE(stars, 3);
  // A real drive of this level takes well over a minute, so neither the planted -1 nor a 0 would
  // pass.
  EXPECT_GT(pref(r, "besttime1").asNumber(), 60);
}

// The grid shows each level's saved best by shape: filled stars earned, outlined ones not.
TEST(DrivingScore, TheLevelGridShowsEachLevelsStars) {
  std::string dir = freshDir("score_grid");
  // Level 1 gets two saved stars. Level 2 gets none, so it stands for a level never completed.
  std::vector<std::string> args = {"--data-dir", dir + "/data", "--scene",  "3",          "--seconds",
                                   "1",          "--set-pref",  "stars1=2", "--set-pref", "unlocklevelno2=1"};
  // Three stars on two levels with two faces make 12 watches. shows() builds the same paths again
  // to read them, so both places must change together.
  for (int star = 1; star <= 3; ++star)
    for (const char* level : {"Level1", "Level2"})
      for (const char* face : {"Full", "Empty"})
        args.insert(args.end(), {"--watch", std::string("Canvas/Levels/") + level + "/Stars/Star" +
                                                std::to_string(star) + "/" + face});
  auto r = runGame(args);
  ASSERT_EQ(r.status, 0) << r.stderrText;
  auto shows = [&](const char* level, int star, const char* face) {
    return at(watched(r, std::string("Canvas/Levels/") + level + "/Stars/Star" + std::to_string(star) + "/" +
                             face),
              "active") == Value(true);
  };
  for (int star = 1; star <= 3; ++star) {
    // With two stars saved, stars 1 and 2 are filled and 3 is outlined. Each face is checked on
    // its own, since a star showing both or neither would otherwise go unnoticed.
    EXPECT_EQ(shows("Level1", star, "Full"), star <= 2) << star;
    EXPECT_EQ(shows("Level1", star, "Empty"), star > 2) << star;
    EXPECT_FALSE(shows("Level2", star, "Full")) << "never completed";
    EXPECT_TRUE(shows("Level2", star, "Empty"));
  }
}

}  // namespace
}  // namespace gs::e2e
