/*
 * Checks how a level ends and how the fuel clock leads there: the rewards, the score, the fail
 * dialog, restarting, and the tank running down and being refilled. Tests with several cases build
 * an engine of their own for each, because an outcome object accepts only the first ending it is
 * given. The clock tests use the fixture's scene, choose a control scheme to start the clock and
 * then run whole seconds of frames. An ending stops global time, so a test that goes on afterwards
 * sets the time scale back.
 */
#include <set>

#include "game/play/FuelWarningBlink.h"
#include "game/state/DrivingScore.h"
#include "game/state/Keys.h"
#include "platform/anim/animator.h"
#include "platform/ui/image.h"
#include "tests/game/play/level_fixture.h"

namespace gs::test {
namespace {

using OutcomeTest = LevelFixture;

TEST_F(OutcomeTest, CompletionPaysAdvancesUnlocksAndFreezesOnce) {
  struct Case {
    int level, cash, counter;
    int levelAfter, cashAfter, counterAfter;
    const char* unlockKey;  // written 1, or nullptr for none
  };
  // Each completion pays 3000, so 500 becomes 3500. Level 15 is the last: it goes back to 1 and
  // unlocks nothing. The counter switches between 0 and 1, while -1 stays as it is.
  const Case cases[] = {
      {4, 500, 0, 5, 3500, 1, "unlocklevelno5"},
      {14, 0, 1, 15, 3000, 0, "unlocklevelno15"},
      {15, 100, -1, 1, 3100, -1, nullptr},
  };
  for (const Case& c : cases) {
    Prefs::useMemory();
    Prefs::setInt(Keys::levelNo, c.level);
    Prefs::setInt(Keys::cash, c.cash);
    Prefs::setInt(Keys::rateUsCounter, c.counter);
    Engine e;
    auto* gcs = e.createObject("Outcome")->addComponent<GameCompleteScript>();
    e.frame(1 / 60.f);
    // The second completion and the late failure must both be ignored. A second payment would show
    // in the first row as 6500.
    gcs->LevelComplete();
    gcs->LevelComplete();
    gcs->LevelFail();
    SCOPED_TRACE(c.level);
    EXPECT_EQ(Prefs::getInt(Keys::levelNo), c.levelAfter);
    EXPECT_EQ(Prefs::getInt(Keys::cash), c.cashAfter) << "paid once";
    EXPECT_EQ(Prefs::getInt(Keys::rateUsCounter), c.counterAfter);
    if (c.unlockKey) {
      EXPECT_EQ(Prefs::getInt(c.unlockKey), 1);
    }
    EXPECT_FALSE(Prefs::hasKey(Keys::unlockLevel(16)));
    EXPECT_TRUE(Constants::LevelOver);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.0f);
    EXPECT_FLOAT_EQ(e.listenerVolume, 0.0f);
    // Completion has frozen global time, which would carry over into the next case's engine.
    Time::setTimeScale(1);
  }
}

// The score is saved and shown for a career level the bus was watched on, and only on completion.
TEST_F(OutcomeTest, OnlyAWatchedCareerCompletionIsScoredAndSaved) {
  struct Case {
    const char* name;
    bool observed, freeDrive, fail, scored;
  };
  const Case cases[] = {{"career completion", true, false, false, true},
                        {"failure", true, false, true, false},
                        {"free drive", true, true, false, false},
                        {"no bus watched", false, false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Prefs::useMemory();
    Prefs::setInt(Keys::levelNo, 3);
    ModeSelection::FreeMoode = c.freeDrive;
    Engine e;
    auto* gcs = e.createObject("Outcome")->addComponent<GameCompleteScript>();
    auto* block = e.createObject("Score");
    block->setActive(false);
    auto* stars = e.createObject("Stars", block);
    for (int i = 0; i < 3; ++i) {
      auto* star = e.createObject("Star" + std::to_string(i + 1), stars);
      e.createObject("Full", star);
      e.createObject("Empty", star);
    }
    auto* breakdown = e.createObject("Breakdown", block)->addComponent<Text>();
    auto* detail = e.createObject("Detail", block)->addComponent<Text>();
    e.createObject("NewBest", block)->setActive(false);
    gcs->LevelCompScore = block;
    e.frame(1 / 60.f);
    // This is a reference to the shared tally, so it is reset before use. Counts from the case
    // before would otherwise be added to the score.
    DriveTally& t = DrivingScore::attempt();
    t = DriveTally{};
    t.observed = c.observed;
    t.harshBrakes = 2;
    t.redSignals = 1;
    if (c.fail)
      gcs->LevelFail();
    else
      gcs->LevelComplete();
    EXPECT_EQ(gcs->scored(), c.scored);
    // Completion has already moved the saved level on to 4, but the stars belong to level 3, the
    // one just driven.
    EXPECT_EQ(Prefs::hasKey("stars3"), c.scored);
    EXPECT_EQ(block->activeSelf(), c.scored);
    if (c.scored) {
      EXPECT_EQ(Prefs::getInt("stars3"), gcs->finalScore().stars);
      EXPECT_EQ(breakdown->text, "Comfort 88   Rules 95   Fuel 100   Score 93");
      EXPECT_EQ(detail->text, "2 harsh brakes, 1 red light");
      // The store was emptied for this case, so there is no earlier result and any score is a new
      // best.
      EXPECT_TRUE(block->findChild("NewBest")->activeSelf());
      EXPECT_TRUE(stars->child(2)->findChild("Full")->activeSelf());
    }
    ModeSelection::FreeMoode = false;
    Time::setTimeScale(1);
  }
}

TEST_F(OutcomeTest, FailureThenLateCompletionChangesNothingSaved) {
  Prefs::setInt(Keys::levelNo, 6);
  Prefs::setInt(Keys::cash, 700);
  frames(1);
  outcome->gameFail();
  // 60 frames, then 15 more, put the two checks at 1.0 s and 1.25 s, on either side of the 1.2 s
  // delay.
  seconds(1.0);
  EXPECT_FALSE(failDialog->activeSelf()) << "1.2 s of game time first";
  seconds(0.25);
  EXPECT_TRUE(failDialog->activeSelf());
  // The failure has already decided the level, so this late completion must neither pay nor
  // advance.
  outcome->LevelComplete();
  EXPECT_FALSE(completeDialog->activeSelf());
  EXPECT_EQ(Prefs::getInt(Keys::cash), 700);
  EXPECT_EQ(Prefs::getInt(Keys::levelNo), 6);
}

// The first reason wins: a soldier hit, then the water 1.2 s later, is told as the soldier.
TEST_F(OutcomeTest, TheFailDialogSaysWhyOnlyForTheFailureThatEndedTheLevel) {
  auto* body = engine.createObject("Body", failDialog)->addComponent<Text>();
  body->text = "Mission failed.";
  outcome->LevelFailText = body;
  frames(1);
  // Unlike gameFail, this shows the dialog at once. The reason replaces the text set above, and
  // the question is added on a new line.
  outcome->failBecause("You hit a soldier at the checkpost.");
  outcome->failBecause("The bus drove into the water.");
  EXPECT_TRUE(failDialog->activeSelf());
  EXPECT_EQ(body->text, "You hit a soldier at the checkpost.\nTry again?");
  Time::setTimeScale(1);
}

TEST_F(OutcomeTest, RateUsCounterStartsAtZeroOnTheFirstGameplayScene) {
  EXPECT_FALSE(Prefs::hasKey(Keys::rateUsCounter));
  frames(1);
  EXPECT_EQ(Prefs::getInt(Keys::rateUsCounter), 0);
  // A check of its own, since hasKey tells a written 0 from a key that is missing.
  EXPECT_TRUE(Prefs::hasKey(Keys::rateUsCounter));
}

TEST_F(OutcomeTest, RestartAfterTheLastLevelReplaysIt) {
  Prefs::setInt(Keys::levelNo, 15);
  Engine e;  // a scene of its own so the reload does not take the fixture with it
  e.setScenes({{"gameplay", [](Engine&) {}}});
  e.loadSceneNow(0);
  auto* gc = e.createObject("GC")->addComponent<GameControl>();
  auto* gcs = e.createObject("Outcome")->addComponent<GameCompleteScript>();
  e.frame(1 / 60.f);
  gcs->LevelComplete();
  EXPECT_EQ(Prefs::getInt(Keys::levelNo), 1);
  // Completion has already advanced the saved level, so a restart must step back by one. From 1
  // that wraps round to 15, and from 7 it gives 6.
  gc->LevelCompleteRestart(nullptr);
  EXPECT_EQ(Prefs::getInt(Keys::levelNo), 15);
  Prefs::setInt(Keys::levelNo, 7);
  gc->LevelCompleteRestart(nullptr);
  EXPECT_EQ(Prefs::getInt(Keys::levelNo), 6);
}

TEST_F(OutcomeTest, FuelFallsAndWarnsAtFifteenPercent) {
  frames(1);
  control->ButtonControl();  // starts the two-minute clock
  EXPECT_FLOAT_EQ(timer->sec, 120);
  seconds(100);
  // The percentage is cut to a whole number: 20 of 120 s is 16.7 and reads 16, while 19 s is 15.8
  // and reads 15, which sets off the warning.
  EXPECT_EQ(timer->percentage(), 16);
  EXPECT_FALSE(timer->warned());
  seconds(1);
  EXPECT_FLOAT_EQ(timer->sec, 19);
  EXPECT_EQ(timer->percentage(), 15);
  EXPECT_TRUE(timer->warned());
  EXPECT_FALSE(fuelDialog->activeSelf()) << "no video ready: only the colour changes";
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
  // These 19 ticks bring the clock to exactly 0, which does not fail the level yet. The tick after
  // it does.
  seconds(19);
  EXPECT_FLOAT_EQ(timer->sec, 0);
  EXPECT_FALSE(failDialog->activeSelf());
  seconds(1);
  EXPECT_TRUE(failDialog->activeSelf()) << "dry tank fails at the next tick";
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.0f);
}

// Low fuel shows by motion too: the pump icon blinks from the warning on, also while paused.
TEST_F(OutcomeTest, ThePumpBlinksFromTheFuelWarningOn) {
  auto* pump = engine.createObject("Pump");
  auto* icon = pump->addComponent<Image>();
  auto* blink = pump->addComponent<FuelWarningBlink>();
  blink->timer = timer;
  blink->icon = icon;
  frames(1);
  control->ButtonControl();
  seconds(100);
  EXPECT_FALSE(blink->blinking());
  EXPECT_FLOAT_EQ(icon->color.a, 1);
  seconds(1);
  ASSERT_TRUE(timer->warned());
  // The set keeps each distinct alpha once, so two entries after a second mean a hard switch
  // between two values and not a fade.
  std::set<float> alphas;
  for (int i = 0; i < 60; ++i) {
    frames(1);
    alphas.insert(icon->color.a);
  }
  EXPECT_TRUE(blink->blinking());
  EXPECT_EQ(alphas.size(), 2u) << "on and off within a second";
  // With game time stopped the alpha must still change, so the blink cannot depend on scaled time.
  Time::setTimeScale(0);
  alphas.clear();
  for (int i = 0; i < 60; ++i) {
    frames(1);
    alphas.insert(icon->color.a);
  }
  EXPECT_EQ(alphas.size(), 2u) << "it blinks on behind the low-fuel offer";
}

TEST_F(OutcomeTest, ClockHoldsWhileStartTimeIsOff) {
  frames(1);
  control->ButtonControl();
  // Clearing the flag only holds the clock. The seconds left are kept, and counting goes on from
  // 120 when it is set again.
  Constants::starttime = false;
  seconds(5);
  EXPECT_FLOAT_EQ(timer->sec, 120);
  Constants::starttime = true;
  seconds(3);
  EXPECT_FLOAT_EQ(timer->sec, 117);
}

TEST_F(OutcomeTest, RefillClimbsOneUnitPerFrameThenRestartsTheClock) {
  frames(1);
  control->ButtonControl();
  seconds(20);
  EXPECT_FLOAT_EQ(timer->sec, 100);
  timer->ResetTime();
  // The seconds are full at once, but the bar still has 20 units to climb. After 19 frames it is
  // at 119 at most, so the percentage, which follows the bar, is still below 100.
  EXPECT_FLOAT_EQ(timer->sec, 120);
  frames(19);
  EXPECT_LT(timer->percentage(), 100);
  frames(2);
  EXPECT_EQ(timer->percentage(), 100);
  EXPECT_FLOAT_EQ(timer->timebar->value, 120);
  seconds(2);
  EXPECT_FLOAT_EQ(timer->sec, 118) << "the clock runs again from the full tank";
}

TEST_F(OutcomeTest, FreeDriveRefillsItsOwnTankNeverAboveFull) {
  ModeSelection::FreeMoode = true;
  frames(1);
  control->ButtonControl();
  // 29 minutes are 1740 s, while the fixture's career table would give 120.
  EXPECT_FLOAT_EQ(timer->sec, 1740);
  seconds(40);
  timer->ResetTime();
  EXPECT_FLOAT_EQ(timer->sec, 1740) << "free drive's 29 minutes, not the career table's";
  // 40 s were used, so the bar needs about 40 frames. The limit of 45 ends the loop if it never
  // fills.
  for (int i = 0; i < 45 && timer->timebar->value < 1740; ++i) {
    frames(1);
    EXPECT_LE(timer->percentage(), 100);
  }
  EXPECT_EQ(timer->percentage(), 100);
  // 1740 s on a tank of 2 minutes would be 1450 percent without the cap.
  EXPECT_EQ(TimeerScript::percentOf(1740, 2), 100) << "a bar past the tank still shows full";
}

TEST_F(OutcomeTest, TwoRefillsInQuickSuccessionKeepOneClock) {
  // The bar's panel takes half a second to close before the clock starts again.
  AnimatorController closing;
  closing.states = {AnimState{"shown", 0.5f, 1, false, ""}};
  timer->timebar->object().parent()->addComponent<Animator>()->setController(closing);
  frames(1);
  control->ButtonControl();
  seconds(5);
  timer->ResetTime();
  // Five seconds were used, so the bar is full after about five frames, while the panel needs 30
  // to close. The second refill thus arrives before the first has started the clock again.
  frames(8);  // the bar is full again and the panel closing
  timer->ResetTime();
  // This second lets the panel finish closing, so the ten seconds measured next contain nothing
  // but ticks. Two running clocks would take off 20.
  seconds(1);
  float before = timer->sec;
  seconds(10);
  EXPECT_FLOAT_EQ(before - timer->sec, 10) << "one tick a second, not two";
}

}  // namespace
}  // namespace gs::test
