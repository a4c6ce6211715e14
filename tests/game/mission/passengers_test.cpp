/*
 * Follows passengers from the kerb to a seat and out again, and checks two smaller pieces: which
 * waiting group a bay shows and how a walker heads for a bay's third child. GameControl::door
 * moves the passengers: raised with true it sends the chosen ones in, raised with false it makes
 * the seated ones stand and leave. WaypointMover carries them along the path and calls SitNow or
 * StopAndTurnArround at its ends; the controller answers with animator flags and a static count of
 * the seated.
 */
#include <gtest/gtest.h>

#include "game/mission/BusWorking.h"
#include "game/mission/PassengerController.h"
#include "game/mission/PassengerDropMovement.h"
#include "game/mission/PassengersPAthSettig.h"
#include "game/play/GameControl.h"
#include "game/play/LevelManager.h"
#include "game/play/VehicleManager.h"
#include "platform/anim/animator.h"
#include "platform/movers/waypoint_mover.h"
#include "platform/scene/engine.h"
#include "platform/time/time.h"

namespace gs::test {
namespace {

// A parked bus tagged "Player" and passengers queued beside it, each with a path in the bus's
// frame: kerb, step, aisle at the door, aisle at the row, seat (SitNow there, StopAndTurnArround
// at the kerb).
struct PassengerFixture : ::testing::Test {
  Engine engine;
  SceneObject* bus = nullptr;
  std::vector<PassengerController*> people;

  void SetUp() override {
    GameControl::door.clear();
    BusWorking::passengerSittingCount = 0;
    engine.beginBatch();
    bus = engine.createObject("Bus");
    bus->setTag("Player");
    bus->setPosition({50, 0, 20});
    bus->setRotation(eulerDegrees({0, 90, 0}));
    for (int i = 0; i < 3; ++i) people.push_back(passenger(i));
    engine.endBatch();
  }
  // All of this is static and would reach into the next test, such as door listeners whose scene
  // is about to be destroyed.
  void TearDown() override {
    GameControl::door.clear();
    Time::setTimeScale(1);
    LevelManager::lastparking.reset();
    VehicleManager::vNo = 0;
  }
  // Passenger i queues at z = 4 - i and sits at z = -1 - i in the bus's frame, so no two share a
  // place or a seat.
  PassengerController* passenger(int i) {
    auto* o = engine.createObject("Passenger" + std::to_string(i));
    o->setTag("passenger");
    o->setPosition(bus->transformPoint({3.5f, 0, 4.0f - i}));
    o->addComponent<Animator>();
    auto* m = o->addComponent<WaypointMover>();
    m->frameTag = "Player";
    m->speed = 2;
    // For passenger 0 the way from the queue is 1.3 + 1.6 + 0.78 + 5 + 0.6 = 9.28 m, about 4.6 s
    // at speed 2. Changing a point or the speed shifts the waits that the tests below depend on.
    m->points = {{2.2f, 0, 4}, {0.6f, 0, 4}, {0, 0.5f, 4}, {0, 0.5f, -1.0f - i}, {-0.6f, 0.5f, -1.0f - i}};
    // Indexes into points, paired by position with the events below: point 0, the kerb, gets
    // StopAndTurnArround and point 4, the seat, gets SitNow.
    m->eventAt = {0, 4};
    m->events = {{o, "PassengerController", "StopAndTurnArround", {}},
                 {o, "PassengerController", "SitNow", {}}};
    return o->addComponent<PassengerController>();
  }
  void seconds(double s) {
    for (int i = 0; i < static_cast<int>(s * 60 + 0.5); ++i) engine.frame(1.0f / 60.0f);
  }
  static bool param(PassengerController* p, const char* name) {
    return p->getComponent<Animator>()->getBool(name);
  }
  Vec3 local(PassengerController* p) const { return bus->inverseTransformPoint(p->object().position()); }
};

TEST_F(PassengerFixture, WaitingPassengersStandIdleWithTheirMoverStopped) {
  seconds(1);
  Vec3 at = people[0]->object().position();
  seconds(2);
  EXPECT_EQ(people[0]->object().position(), at);
  EXPECT_TRUE(param(people[0], "isidle"));
  EXPECT_FALSE(param(people[0], "iswalk"));
}

TEST_F(PassengerFixture, OnlyChosenPassengersWalkInSitAndAreCountedOnce) {
  people[0]->ActiveNow = true;
  people[2]->ActiveNow = true;
  seconds(0.1);
  GameControl::door.raise(true);
  seconds(0.5);
  EXPECT_TRUE(param(people[0], "iswalk"));
  EXPECT_FALSE(param(people[0], "isidle"));
  EXPECT_FALSE(param(people[1], "iswalk"));
  // Ample for passenger 2, who has the longer way of the two: about 12.4 m, or 6.2 s.
  seconds(15);
  EXPECT_EQ(BusWorking::passengerSittingCount, 2);
  for (int i : {0, 2}) {
    EXPECT_TRUE(people[i]->seated());
    EXPECT_TRUE(param(people[i], "issit"));
    EXPECT_FALSE(people[i]->getComponent<WaypointMover>()->enabled());
    EXPECT_NEAR(glm::length(local(people[i]) - Vec3(-0.6f, 0.5f, -1.0f - i)), 0, 1e-3f);
  }
  EXPECT_FALSE(people[1]->seated());
  EXPECT_NEAR(glm::length(local(people[1]) - Vec3(3.5f, 0, 3)), 0, 1e-3f);
  // The seat's event firing again neither counts nor turns the passenger.
  people[0]->object().setRotation(eulerDegrees({0, 33, 0}));
  Quat facing = people[0]->object().rotation();
  people[0]->SitNow();
  EXPECT_EQ(BusWorking::passengerSittingCount, 2);
  EXPECT_EQ(people[0]->object().rotation(), facing);
}

TEST_F(PassengerFixture, AtTheNextStopTheyStandForThreeSecondsThenWalkOutAndTurn) {
  people[0]->ActiveNow = true;
  seconds(0.1);
  GameControl::door.raise(true);
  seconds(15);
  ASSERT_TRUE(people[0]->seated());
  // Drive on: the bus parks elsewhere, and the way out starts from wherever it stands.
  bus->setPosition({-30, 0, 80});
  bus->setRotation(eulerDegrees({0, 180, 0}));
  // The mover is off while the passenger sits, so the test itself puts it back on its seat in the
  // moved bus.
  people[0]->object().setPosition(bus->transformPoint({-0.6f, 0.5f, -1.0f}));
  GameControl::door.raise(false);
  seconds(0.1);
  EXPECT_TRUE(param(people[0], "isstand"));
  EXPECT_FALSE(param(people[0], "issit"));
  EXPECT_FALSE(param(people[0], "iswalk"));
  Vec3 seat = people[0]->object().position();
  // This makes 2.9 s since the door signal, just under three; the next 0.3 s go past it.
  seconds(2.8);
  EXPECT_EQ(people[0]->object().position(), seat);  // still standing up
  seconds(0.3);
  EXPECT_TRUE(people[0]->leaving());
  EXPECT_TRUE(param(people[0], "iswalk"));
  EXPECT_FALSE(param(people[0], "isstand"));
  // The way out is about 8 m, or 4 s at speed 2, and ends at the kerb point, not at the old place
  // in the queue.
  seconds(10);
  EXPECT_NEAR(glm::length(local(people[0]) - Vec3(2.2f, 0, 4)), 0, 1e-3f);
  EXPECT_TRUE(param(people[0], "isidle"));
  EXPECT_FALSE(param(people[0], "iswalk"));
  EXPECT_NEAR(toEulerDegrees(people[0]->object().localRotation()).y, -90, 1e-2f);
  // Leaving does not lower the count, and setting out from the seat does not raise it a second
  // time.
  EXPECT_EQ(BusWorking::passengerSittingCount, 1);
}

TEST_F(PassengerFixture, TheKerbEventOnTheWayInChangesNothing) {
  people[0]->ActiveNow = true;
  seconds(0.1);
  GameControl::door.raise(true);
  seconds(1);  // past the kerb waypoint, 1.3 m away
  EXPECT_GE(people[0]->getComponent<WaypointMover>()->currentWaypoint(), 0);
  EXPECT_TRUE(param(people[0], "iswalk"));
  EXPECT_FALSE(param(people[0], "isidle"));
  Quat before = people[0]->object().localRotation();
  // Called by hand during the way in: the turn belongs to the way out, so the rotation must stay
  // as it is.
  people[0]->StopAndTurnArround();
  EXPECT_EQ(people[0]->object().localRotation(), before);
}

TEST_F(PassengerFixture, ADisabledPassengerDoesNotHearTheDoor) {
  people[1]->ActiveNow = true;
  people[1]->setEnabled(false);
  seconds(0.1);
  // Two of the three listen: a disabled passenger is off the door event even though it was chosen.
  EXPECT_EQ(GameControl::door.size(), 2u);
  GameControl::door.raise(true);
  seconds(10);
  EXPECT_EQ(BusWorking::passengerSittingCount, 0);
}

TEST_F(PassengerFixture, BoardingAtDoubleTimeTakesHalfAsLong) {
  people[0]->ActiveNow = true;
  seconds(0.1);
  Time::setTimeScale(2);
  GameControl::door.raise(true);
  seconds(2);  // 4 s of game time: 8 m at 2 m/s, of the 9.3 m to the seat
  EXPECT_FALSE(people[0]->seated());
  // 2.7 s in all is 5.4 s of game time, enough for 10.8 m.
  seconds(0.7);
  EXPECT_TRUE(people[0]->seated());
}

TEST(PassengerGroups, TheBayShowsTheGroupOfTheChosenBusModel) {
  Engine engine;
  VehicleManager::vNo = 1;
  engine.beginBatch();
  auto* bay = engine.createObject("Bay");
  auto* holder = engine.createObject("passengers", bay);
  // The groups start hidden, so the one that shows, at index vNo = 1, was switched on by the
  // component.
  for (int g = 0; g < 3; ++g) engine.createObject("Group" + std::to_string(g), holder)->setActive(false);
  bay->addComponent<PassengersPAthSettig>();
  engine.endBatch();
  engine.frame(1.0f / 60.0f);
  for (int g = 0; g < 3; ++g) EXPECT_EQ(holder->child(g)->activeSelf(), g == 1) << g;
  VehicleManager::vNo = 0;
}

TEST(PassengerDrop, WalksTowardTheLastBaysThirdChildOrStandsStillWithoutOne) {
  Engine engine;
  LevelManager::lastparking.reset();
  auto* walker = engine.createObject("Walker");
  walker->addComponent<PassengerDropMovement>();
  for (int i = 0; i < 30; ++i) engine.frame(1.0f / 60.0f);
  EXPECT_EQ(walker->position(), Vec3(0));
  auto* bay = engine.createObject("Bay");
  for (int i = 0; i < 3; ++i) engine.createObject(std::string("C").append(std::to_string(i)), bay);
  // Index 2 is the third child. At 100 m it is far enough away that the walker is still on its way
  // after one second.
  bay->child(2)->setPosition({0, 0, 100});
  LevelManager::lastparking = bay;
  for (int i = 0; i < 60; ++i) engine.frame(1.0f / 60.0f);
  // One 0.06 m step per 0.01 s wait; each frame (1/60 s) ends at most one wait.
  EXPECT_NEAR(walker->position().z, 60 * 0.06f, 0.07f);
  EXPECT_NEAR(glm::dot(walker->forward(), Vec3(0, 0, 1)), 1, 1e-3f);
  // Cleared by hand, as there is no fixture here and the bay goes away with the local engine.
  LevelManager::lastparking.reset();
}

}  // namespace
}  // namespace gs::test
