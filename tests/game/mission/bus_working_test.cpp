/*
 * Drives the bus's trigger and collision handlers by hand on the fixture's level and checks what
 * follows: the parking bar, a stop with its boarding, the end of the level and the hazards on the
 * road. A contact is a direct call to a handler, and time passes when a test runs frames. A stop
 * goes from an entry facing the bay through four corner stays, the filling bar and the boarding to
 * the return of the controls. A completed bay sets the time scale to 2, so until boarding ends one
 * second of frames is two of game time.
 */
#include <set>

#include "game/mission/PassengerController.h"
#include "platform/movers/waypoint_mover.h"
#include "tests/game/mission/mission_fixture.h"

namespace gs::test {
namespace {

using BayTest = MissionFixture;

// The cases put the limit between 80 and 100 degrees for positive headings and between 80 and 135
// for negative ones. The verdict is taken at entry and kept: a bus that enters at 180 and then
// turns to 0 still gets no bar.
TEST_F(BayTest, OnlyAnEntryFacingTheBayLetsTheCornersFillTheBar) {
  struct Case {
    float heading;
    bool facing;
  };
  const Case cases[] = {{0, true}, {80, true}, {-80, true}, {100, false}, {180, false}, {-135, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.heading);
    face(c.heading);
    work->onTriggerEnter(*first.obj);
    EXPECT_EQ(work->facingBay(), c.facing);
    EXPECT_EQ(turnAround->activeSelf(), !c.facing) << "the warning shows for a wrong-way entry";
    face(0);  // turning inside the volume changes nothing
    stayOn(first);
    frames(2);
    EXPECT_EQ(work->barFilling(), c.facing);
    EXPECT_EQ(bar->activeSelf(), c.facing);
    EXPECT_EQ(fill() > 0, c.facing);
    // Leaving a corner and the volume resets the bar and the warning.
    work->onTriggerExit(*first.corners[0]);
    work->onTriggerExit(*first.obj);
    EXPECT_FALSE(turnAround->activeSelf());
    EXPECT_FALSE(work->facingBay());
    EXPECT_FALSE(bar->activeSelf());
    EXPECT_FLOAT_EQ(fill(), 0);
  }
  EXPECT_EQ(work->bayCount(), 0);
}

// The first three touches are reported once and must still be remembered five frames later. The
// fourth is checked with no frame in between, so the bar has to start inside onTriggerStay itself
// and not in a later update.
TEST_F(BayTest, ThreeCornersStartNothingTheFourthStartsTheBarAtOnce) {
  face(0);
  work->onTriggerEnter(*first.obj);
  stayOn(first, 3);
  frames(5);
  EXPECT_FALSE(work->barFilling());
  EXPECT_FALSE(bar->activeSelf());
  work->onTriggerStay(*first.corners[3]);
  EXPECT_TRUE(work->barFilling());
  EXPECT_TRUE(bar->activeSelf()) << "shown before the first frame";
}

// The bar fills on game time: about 0.32 s from showing to the bay done, at any frame rate.
struct BarFill {
  // Each rate spends 0.3 s on these frames: 18/60, 9/30 and 6/20. The bar gains 3 a second, so it
  // then reads 0.9 at each rate.
  int fps, framesBefore;  // frames after the bar shows with the bay not yet done
};
struct BarFillTest : BayTest, testing::WithParamInterface<BarFill> {};

TEST_P(BarFillTest, TheBayCompletesAThirdOfASecondAfterTheBarShows) {
  face(0);
  work->onTriggerEnter(*first.obj);
  stayOn(first);
  float dt = 1.0f / static_cast<float>(GetParam().fps);
  for (int i = 0; i < GetParam().framesBefore; ++i) engine.frame(dt);
  EXPECT_EQ(work->bayCount(), 0);
  EXPECT_GT(fill(), 0.89f);
  EXPECT_LT(fill(), 0.91f) << "the bar never shows more than nine tenths";
  // The next frame completes the bay, after 19/60 = 0.317 s, 10/30 = 0.333 s or 7/20 = 0.35 s, so
  // the frame rate shifts the end by less than one frame.
  engine.frame(dt);
  EXPECT_EQ(work->bayCount(), 1);
  EXPECT_FALSE(bar->activeSelf());
  EXPECT_FLOAT_EQ(fill(), 0);
}

INSTANTIATE_TEST_SUITE_P(FrameRates, BarFillTest,
                         testing::Values(BarFill{60, 18}, BarFill{30, 9}, BarFill{20, 6}));

TEST_F(BayTest, LeavingACornerDuringTheFillHidesAndEmptiesTheBarAndTouchingAgainStartsFromZero) {
  face(0);
  work->onTriggerEnter(*first.obj);
  stayOn(first);
  frames(10);
  work->onTriggerExit(*first.corners[2]);
  EXPECT_FALSE(bar->activeSelf());
  EXPECT_FLOAT_EQ(fill(), 0);
  // The exit came ten frames into a fill of 19, so 30 more would be ample for one that kept
  // running out of sight to count the bay.
  frames(30);
  EXPECT_EQ(work->bayCount(), 0) << "the cancelled fill never completes";
  stayOn(first);
  frames(1);
  EXPECT_NEAR(fill(), 0.05f, 1e-6);
  frames(18);
  EXPECT_EQ(work->bayCount(), 1);
}

TEST_F(BayTest, CompletingTheFirstBayStopsTheBusOpensTheDoorsAndMovesTheRouteOn) {
  first.obj->setActive(true);
  park(first);
  ASSERT_EQ(work->bayCount(), 1);
  EXPECT_TRUE(body->freezePositionX && body->freezePositionY && body->freezePositionZ);
  EXPECT_TRUE(body->freezeRotationX && body->freezeRotationY && body->freezeRotationZ);
  EXPECT_TRUE(doorParam("dooropen"));
  EXPECT_FALSE(doorParam("doorclose"));
  EXPECT_FALSE(controls->activeSelf());
  EXPECT_FLOAT_EQ(Time::timeScale(), 2.0f) << "boarding runs at double speed";
  EXPECT_TRUE(next->activeSelf());
  EXPECT_TRUE(gps->Target == next);
  EXPECT_FALSE(first.marker->activeSelf());
  EXPECT_FALSE(first.obj->getComponent<BoxCollider>()->enabled());
  // makeBay gives the bay three children, Corners, Marker and passengers, so two are left.
  EXPECT_EQ(first.obj->childCount(), 2u) << "the corner group is gone";
  EXPECT_TRUE(first.group->activeSelf()) << "the stop's group for this bus";
  EXPECT_GE(work->chosenPassengers(), 3) << "a group of four sends three or all four";
  EXPECT_LE(work->chosenPassengers(), 4);
  EXPECT_TRUE(miniMap->activeSelf());
  seconds(0.8);  // 1.5 s of game time at double speed
  EXPECT_FALSE(miniMap->activeSelf());
  seconds(8);
  EXPECT_FALSE(Constants::LevelOver) << "one bay of two is no level";
}

// A stop sends three of its group up to the whole group, each size as likely as the others.
TEST_F(BayTest, TheDrawSendsFromThreeToTheWholeGroup) {
  struct Case {
    int group, fewest, most;
  };
  // The sizes must go up, since the loop below adds children to the same object and takes none
  // away.
  for (Case c : {Case{1, 1, 1}, Case{3, 3, 3}, Case{4, 3, 4}, Case{9, 3, 9}}) {
    while (static_cast<int>(onBoard->childCount()) < c.group) engine.createObject("waiting", onBoard);
    std::set<int> sent;
    for (uint64_t seed = 0; seed < 200; ++seed) {
      Random::seed(seed);
      work->selectPassengers();
      // A draw at or above the group size counts as the whole group, so a group of one gives 1
      // even if three were drawn.
      sent.insert(work->chosenPassengers() < c.group ? work->chosenPassengers() : c.group);
    }
    EXPECT_EQ(*sent.begin(), c.fewest) << "group of " << c.group;
    EXPECT_EQ(*sent.rbegin(), c.most) << "group of " << c.group << ": the whole group can board";
    // With both ends fixed, the number of distinct sizes shows there is no gap: for a group of
    // nine, 9 - 3 + 1 = 7.
    EXPECT_EQ(static_cast<int>(sent.size()), c.most - c.fewest + 1) << "group of " << c.group;
  }
}

TEST_F(BayTest, StandingInACompletedBayDoesNothingMore) {
  park(first);
  frames(2);
  work->onTriggerExit(*first.obj);
  work->onTriggerEnter(*first.obj);
  // Forty frames would be enough for two whole fills of 19. The stays carry the bay itself, as its
  // corners no longer exist.
  for (int i = 0; i < 40; ++i) {
    work->onTriggerStay(*first.obj);
    frames(1);
  }
  EXPECT_EQ(work->bayCount(), 1);
  EXPECT_FALSE(bar->activeSelf());
}

TEST_F(BayTest, BoardedPassengersCountOnceAndTheBusComesBackFourSecondsAfterTheLastSits) {
  park(first);
  // Both are fetched before they board: boarding moves a passenger under onBoard, so child(0) and
  // child(1) of the group would then be other people.
  SceneObject* a = first.group->child(0);
  SceneObject* b = first.group->child(1);
  work->onTriggerEnter(*a);
  work->onTriggerEnter(*b);
  work->onTriggerEnter(*a);  // its volume again, now tagged as on board
  EXPECT_EQ(work->passengersTotalCount, 2);
  EXPECT_EQ(a->parent(), onBoard);
  EXPECT_EQ(a->tag(), "inbuspassenger");
  EXPECT_FALSE(Constants::LevelOver) << "a frozen bus touches nobody";
  // These passengers have no PassengerController to count them when they sit, so the test writes
  // the seated count itself.
  BusWorking::passengerSittingCount = 1;
  seconds(1);
  EXPECT_TRUE(doorParam("dooropen")) << "one still walking";
  BusWorking::passengerSittingCount = 2;
  seconds(0.6);  // the next check, 1 s of game time at double speed
  EXPECT_TRUE(doorParam("doorclose"));
  EXPECT_FALSE(doorParam("dooropen"));
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
  EXPECT_TRUE(work->boardingDone());
  EXPECT_EQ(BusWorking::passengerSittingCount, 0);
  // The time scale is back at 1, so these are game seconds. With the next 0.4 s they straddle the
  // wait for the controls: 3.8 is too early, 4.2 is enough.
  seconds(3.8);
  EXPECT_FALSE(controls->activeSelf());
  seconds(0.4);
  EXPECT_TRUE(controls->activeSelf());
  EXPECT_TRUE(miniMap->activeSelf());
  EXPECT_FALSE(body->freezePositionX || body->freezeRotationY);
  // Later passengers no longer count.
  work->onTriggerEnter(*first.group->child(0));
  EXPECT_EQ(work->passengersTotalCount, 0);
}

TEST_F(BayTest, PassengersThatNeverReachTheirSeatsAreSeatedAtTheDeadlineAndTheBusComesBack) {
  // The controllers are added before the stop chooses its passengers, because the choice is marked
  // in their ActiveNow. They get no WaypointMover, so nothing walks them to a seat.
  for (auto* p : first.group->children()) p->addComponent<PassengerController>();
  park(first);
  // A group of four may send three or four, and the checks below need three: the walker, two late
  // ones and a fourth who stays behind.
  ASSERT_EQ(work->chosenPassengers(), 3);
  SceneObject* walker = first.group->child(0);
  work->onTriggerEnter(*walker);  // boards, then is stuck in the aisle; two never reach the door
  seconds(BusWorking::kSeatDeadline / 2 - 0.5);
  EXPECT_FALSE(work->boardingDone());
  seconds(1.5);  // the deadline, at double speed, and the next seated check
  EXPECT_TRUE(work->boardingDone());
  EXPECT_EQ(onBoard->childCount(), 3u) << "the late ones board as they sit";
  for (auto* p : onBoard->children())
    EXPECT_TRUE(p->getComponent<PassengerController>()->seated()) << p->name();
  EXPECT_FALSE(first.group->child(0)->getComponent<PassengerController>()->ActiveNow) << "the fourth stays";
  seconds(4.5);
  EXPECT_TRUE(controls->activeSelf()) << "no soft-lock";
}

// The second bay is entered once, while boarding holds the bus, and that entry still counts later:
// after the controls return, the corner stays alone start the bar.
TEST_F(BayTest, ABayTouchedDuringAStopWaitsUntilTheControlsComeBack) {
  park(first);
  work->onTriggerEnter(*first.group->child(0));
  work->onTriggerEnter(*second.obj);
  for (int i = 0; i < 60; ++i) {
    stayOn(second);
    frames(1);
  }
  EXPECT_EQ(work->bayCount(), 1) << "no second stop while the first is boarding";
  EXPECT_FALSE(bar->activeSelf());
  BusWorking::passengerSittingCount = 1;
  seconds(5);  // the seated check, then 4 s to the controls
  ASSERT_TRUE(controls->activeSelf());
  stayOn(second);
  frames(20);
  EXPECT_EQ(work->bayCount(), 2);
}

// The fixture counts two bays to the level, so the second one ends it. Completion adds 3000 to the
// stored 500 and moves the saved level from 1 to 2.
TEST_F(BayTest, TheSecondBayCompletesTheLevelTenGameSecondsLater) {
  Prefs::setInt(Keys::cash, 500);
  park(first);
  work->onTriggerEnter(*first.group->child(0));
  BusWorking::passengerSittingCount = 1;
  seconds(6);
  ASSERT_TRUE(controls->activeSelf());
  work->onTriggerExit(*first.obj);
  park(second);
  ASSERT_EQ(work->bayCount(), 2);
  EXPECT_TRUE(next->child(1)->activeSelf()) << "the last bay's next objective";
  EXPECT_TRUE(gps->Target == next->child(1));
  seconds(4.9);  // 10 s of game time at double speed
  EXPECT_FALSE(Constants::LevelOver);
  seconds(0.2);
  EXPECT_TRUE(Constants::LevelOver);
  EXPECT_TRUE(completeDialog->activeSelf());
  EXPECT_EQ(Prefs::getInt(Keys::cash), 3500);
  EXPECT_EQ(Prefs::getInt(Keys::levelNo), 2);
}

TEST_F(BayTest, PassengersChosenAtAStopAreThreeToOneLessThanTheGroup) {
  struct Case {
    int waiting, lo, hi;
  };
  for (const Case& c : {Case{3, 3, 3}, Case{4, 3, 3}, Case{6, 3, 5}}) {
    SCOPED_TRACE(c.waiting);
    for (int seed = 0; seed < 20; ++seed) {
      Random::seed(seed);
      while (first.group->childCount() < static_cast<size_t>(c.waiting))
        engine.createObject("extra", first.group)->setTag("passenger");
      while (first.group->childCount() > static_cast<size_t>(c.waiting))
        first.group->child(0)->setParent(nullptr);
      park(first);
      EXPECT_GE(work->chosenPassengers(), c.lo);
      EXPECT_LE(work->chosenPassengers(), c.hi);
      // Undo the stop so the same bay can be parked in again.
      first = makeBay(level, "Again", {0, 0, 0}, c.waiting);
      work->onTriggerExit(*first.obj);
    }
  }
}

using HazardTest = MissionFixture;

// LevelOver is not reset between cases, so the standing ones must come first: after a failing case
// the check for a level still running could not hold. Each pass makes a new person, because one
// that was hit loses its tag.
TEST_F(HazardTest, TouchingAWaitingPassengerFailsOnlyAMovingBus) {
  struct Case {
    Vec3 velocity;
    bool fails;
  };
  // A bus resting on its wheels reads about 1e-6 m/s and stands.
  for (const Case& c : {Case{{0, 0, 0}, false}, Case{{0, 9.5e-7f, 0}, false}, Case{{0, 0, 0.01f}, true},
                        Case{{-3, 0, 0}, true}}) {
    SCOPED_TRACE(c.velocity.z + c.velocity.x);
    warning->setActive(false);
    auto* person = engine.createObject("Waiting");
    person->setTag("passenger");
    body->setVelocity(c.velocity);
    work->onTriggerEnter(*person);
    if (!c.fails) {
      EXPECT_FALSE(Constants::LevelOver);
    }
    EXPECT_EQ(warning->activeSelf(), c.fails);
    EXPECT_EQ(person->tag(), c.fails ? "Untagged" : "passenger");
    EXPECT_EQ(person->parent(), nullptr) << "nobody boards before a bay";
  }
  EXPECT_TRUE(Constants::LevelOver);
  EXPECT_TRUE(failDialog->activeSelf());
}

TEST_F(HazardTest, WaterAndAnArmedSoldierFailTheLevel) {
  auto* water = engine.createObject("Lake");
  water->setTag("water");
  work->onTriggerEnter(*water);
  EXPECT_TRUE(Constants::LevelOver);
  EXPECT_TRUE(failDialog->activeSelf());
  EXPECT_FALSE(warning->activeSelf()) << "no warning for water";

  Constants::LevelOver = false;
  auto* soldier = engine.createObject("Armed");
  soldier->setTag("armedperson");
  animated(soldier, {"isdead"});
  auto* march = soldier->addComponent<WaypointMover>();
  march->points = {{0, 0, 0}, {0, 0, 50}};
  // The march is started so that a stopped mover is a result of the hit. No frame runs before the
  // check, so it cannot have reached the end of its path.
  march->begin();
  Collision hit;
  hit.other = soldier;
  work->onCollisionEnter(hit);
  EXPECT_EQ(soldier->tag(), "Untagged");
  EXPECT_TRUE(param(soldier, "isdead"));
  EXPECT_FALSE(march->moving()) << "the struck soldier falls where it stood";
  EXPECT_TRUE(warning->activeSelf());
}

TEST_F(HazardTest, AFuelStopHoldsTheBusRefillsOnceAndReleasesIt) {
  auto* pump = engine.createObject("Pump");
  pump->setTag("pumpparking");
  Constants::starttime = true;
  timer->settime();
  seconds(3);
  float before = timer->sec;
  // The reading must be below 120 before the stop, or a refill to 120 would prove nothing.
  ASSERT_LT(before, 120);
  work->onTriggerEnter(*pump);
  EXPECT_FALSE(pump->activeSelf()) << "each pump serves once";
  EXPECT_TRUE(body->isKinematic) << "held still";
  EXPECT_TRUE(param(fuelPanel, "open"));
  // The fixture gives the fuel panel a 0.5 s clip, so 0.45 s falls short of it and 0.1 s more goes
  // past. The unchanged reading also shows that the countdown rests during this wait.
  seconds(0.45);
  EXPECT_FLOAT_EQ(timer->sec, before) << "the panel's 0.5 s first";
  seconds(0.1);
  EXPECT_FLOAT_EQ(timer->sec, 120) << "full tank";
  seconds(4);
  EXPECT_FALSE(body->isKinematic) << "the refill lets the bus go";
}

TEST_F(HazardTest, CheckpostBarrierStaysOpenAndRainComesAndGoesWithItsVolume) {
  auto* post = engine.createObject("Post");
  post->setTag("checkpost");
  auto* barrier = engine.createObject("Barrier", post);
  // The barrier starts closed, so the checks see both flags change, and the exit right after the
  // entry shows that leaving does not set them back.
  animated(barrier, {"isopen", "isclose"})->setBool("isclose", true);
  work->onTriggerEnter(*post);
  work->onTriggerExit(*post);
  EXPECT_TRUE(param(barrier, "isopen"));
  EXPECT_FALSE(param(barrier, "isclose"));

  auto* rain = engine.createObject("Rain");
  rain->setTag("rain");
  work->onTriggerEnter(*rain);
  EXPECT_TRUE(rainFx->activeSelf());
  EXPECT_TRUE(param(sun, "isdim"));
  EXPECT_FALSE(param(sun, "islight"));
  work->onTriggerExit(*rain);
  EXPECT_FALSE(rainFx->activeSelf());
  EXPECT_FALSE(param(sun, "isdim"));
  EXPECT_TRUE(param(sun, "islight"));
}

TEST_F(HazardTest, ASaluteLastsAsManySecondsAsTheSoldiersClipsUnlessACornerExitCutsItShort) {
  auto* guard = engine.createObject("Guard");
  guard->setTag("checkpostarmy");
  animated(guard, {"salute"});
  work->onTriggerEnter(*guard);
  EXPECT_TRUE(param(guard, "salute"));
  seconds(1.1);
  EXPECT_FALSE(param(guard, "salute"));

  work->onTriggerEnter(*guard);
  // This corner belongs to a bay the bus never entered, yet the exit stops the routine that would
  // end the salute, so the flag is still set after twice the clip's length.
  work->onTriggerExit(*first.corners[0]);
  seconds(2);
  EXPECT_TRUE(param(guard, "salute")) << "the corner exit stops every routine of the bus";
}

}  // namespace
}  // namespace gs::test
