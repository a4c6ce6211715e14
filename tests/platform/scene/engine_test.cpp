/*
 * Checks the engine's rules of order and time: when components are created, started, updated and
 * destroyed, how routines and delayed calls follow scaled time, and how tags and poses behave. The
 * lifecycle tests put Probe components on objects; these write entries such as "A.start" into one
 * shared log, which the fixture empties before a test and which is then compared entry by entry.
 * Time moves through engine.frame in steps of 1/60 s, so frame counts stand for durations. What
 * destroy and loadScene ask for is complete once the next frame has ended.
 */
#include <gtest/gtest.h>

#include "tests/platform/scene/probe.h"

namespace gs::test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override { callLog().clear(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(kFrame);
  }
  SceneObject* probeObject(const std::string& name, SceneObject* parent = nullptr) {
    auto* o = engine.createObject(name, parent);
    o->addComponent<Probe>();
    return o;
  }
  Engine engine;
};

// B is switched off while the scene is still being built and gets no create, although its Probe
// was added while it was active: the lifecycle waits for the builder to finish. The child C comes
// right after its parent A, and both start before either updates.
TEST_F(EngineTest, SceneLoadCreatesAndEnablesAllBeforeAnyStartThenStartsBeforeFirstUpdate) {
  engine.setScenes({{"one", [this](Engine& e) {
                       probeObject("A");
                       auto* b = probeObject("B");
                       b->setActive(false);
                       probeObject("C", e.find("A"));
                     }}});
  engine.loadSceneNow(0);
  EXPECT_EQ(callLog(), (std::vector<std::string>{"A.create", "A.enable", "C.create", "C.enable"}));
  callLog().clear();
  frames(1);
  EXPECT_EQ(callLog(), (std::vector<std::string>{"A.start", "C.start", "A.update", "C.update"}));
}

// Late has not been active before and gets create, enable and start, while B already had its
// creation and gets just enable. Updates follow the order of creation, so B comes before Late
// although it was switched on after it.
TEST_F(EngineTest, LaterActivationRunsCreateEnableThenStartOnce) {
  auto* b = probeObject("B");
  frames(1);
  b->setActive(false);
  callLog().clear();
  auto* late = engine.createObject("Late");
  late->setActive(false);
  late->addComponent<Probe>();
  frames(1);
  EXPECT_TRUE(callLog().empty()) << "inactive objects get no calls";
  late->setActive(true);
  b->setActive(true);
  frames(1);
  EXPECT_EQ(callLog(), (std::vector<std::string>{"Late.create", "Late.enable", "B.enable", "Late.start",
                                                 "B.update", "Late.update"}));
}

TEST_F(EngineTest, ParentDeactivationReachesChildrenAndDisabledComponentsSkipUpdate) {
  auto* parent = probeObject("P");
  auto* child = probeObject("K", parent);
  frames(1);
  callLog().clear();
  parent->setActive(false);
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_TRUE(child->activeSelf());
  EXPECT_EQ(callLog(), (std::vector<std::string>{"P.disable", "K.disable"}));
  parent->setActive(true);
  // Reactivating the parent brings the child back too, so the child's Probe is disabled before the
  // log is cleared and P.update alone is left.
  child->getComponent<Probe>()->setEnabled(false);
  callLog().clear();
  frames(1);
  EXPECT_EQ(callLog(), (std::vector<std::string>{"P.update"}));
}

Routine waitThenCount(Probe* p, double seconds, int* done) {
  co_await waitSeconds(seconds);
  ++*done;
  p->count++;
}

TEST_F(EngineTest, RoutineWaitsCountScaledTime) {
  struct Case {
    float scale;
    int framesToRun;
    bool expectDone;
  };
  // 1 s at 60 frames per real second: scale 1 needs 60 frames, scale 2 needs 30, scale 0 never.
  for (Case c :
       {Case{1, 59, false}, Case{1, 60, true}, Case{2, 29, false}, Case{2, 30, true}, Case{0, 600, false}}) {
    // A new engine for each case starts with a fresh clock and no routine from the case before. At
    // scale 2 a frame adds 2/60 s, so the 1 s wait is still open after 29 frames and over after
    // 30.
    Engine e;
    auto* o = e.createObject("R");
    auto* p = o->addComponent<Probe>();
    e.clock().timeScale = c.scale;
    int done = 0;
    p->startRoutine(waitThenCount(p, 1.0, &done));
    for (int i = 0; i < c.framesToRun; ++i) e.frame(kFrame);
    EXPECT_EQ(done == 1, c.expectDone) << "scale " << c.scale << " after " << c.framesToRun << " frames";
  }
}

// Counts before its first wait and again on each resumption. It has no end of its own, so it must
// be stopped from outside.
Routine everyFrame(int* n) {
  for (;;) {
    ++*n;
    co_await nextFrame();
  }
}

TEST_F(EngineTest, RoutinesEndOnStopAllOnDeactivationAndOnDestroy) {
  auto* a = probeObject("A");
  auto* b = probeObject("B");
  auto* c = probeObject("C");
  int na = 0, nb = 0, nc = 0;
  a->getComponent<Probe>()->startRoutine(everyFrame(&na));
  b->getComponent<Probe>()->startRoutine(everyFrame(&nb));
  c->getComponent<Probe>()->startRoutine(everyFrame(&nc));
  EXPECT_EQ(na, 1) << "a routine runs to its first wait at once";
  frames(2);
  EXPECT_EQ(na, 3);
  a->getComponent<Probe>()->stopAllRoutines();
  b->setActive(false);
  // The object itself goes at the end of the next frame, yet its routine must not run again in
  // that frame: the count stays at 3, from one immediate run and two frames.
  engine.destroy(c);
  frames(3);
  b->setActive(true);
  frames(2);
  EXPECT_EQ(na, 3);
  EXPECT_EQ(nb, 3) << "reactivation does not revive a routine";
  EXPECT_EQ(nc, 3);
  EXPECT_EQ(engine.routineCount(), 0u);
}

// The stop comes while the routine itself is running, and a C++ coroutine may be destroyed only
// while suspended. It runs on to its next wait and is not resumed from there, so the second
// increment is not reached.
Routine stopsItself(Probe* p, int* n) {
  ++*n;
  co_await nextFrame();
  p->stopAllRoutines();
  co_await nextFrame();
  ++*n;
}

TEST_F(EngineTest, RoutineCanStopItsOwnOwnerFromInside) {
  auto* p = probeObject("A")->getComponent<Probe>();
  int n = 0;
  p->startRoutine(stopsItself(p, &n));
  frames(4);
  EXPECT_EQ(n, 1);
}

TEST_F(EngineTest, RepeatingInvokeRunsOnScaledTimeAndCancelsByName) {
  auto* p = probeObject("A")->getComponent<Probe>();
  p->invokeRepeating("Tick", 0.5f, 0.25f);
  p->invoke("Tick", 10.0f);
  frames(30);  // 0.5 s: first call
  EXPECT_EQ(p->ticks, 1);
  frames(30);  // 1.0 s: calls at 0.75 and 1.0
  EXPECT_EQ(p->ticks, 3);
  engine.clock().timeScale = 0;
  frames(120);
  EXPECT_EQ(p->ticks, 3) << "nothing scaled runs at time scale 0";
  engine.clock().timeScale = 1;
  p->cancelInvoke("Tick");
  EXPECT_FALSE(p->isInvoking("Tick"));
  // These frames add about 11.7 s to the scaled second already run, which passes the 10 s at which
  // the single delayed call would have been due.
  frames(700);
  EXPECT_EQ(p->ticks, 3) << "cancel by name removes the delayed call too";
}

TEST_F(EngineTest, SceneLoadDestroysAllButKeptObjectsAtTheEndOfTheFrame) {
  engine.setScenes({{"zero", [this](Engine&) { probeObject("Menu"); }},
                    {"one", [this](Engine&) { probeObject("Level"); }}});
  engine.loadSceneNow(0);
  auto* kept = probeObject("Ads");
  engine.dontDestroyOnLoad(kept);
  Ref<SceneObject> menu = engine.find("Menu");
  frames(1);
  callLog().clear();
  engine.loadScene(1);
  EXPECT_TRUE(menu) << "the load waits for the end of the frame";
  frames(1);
  EXPECT_FALSE(menu);
  EXPECT_EQ(engine.activeSceneIndex(), 1);
  EXPECT_NE(engine.find("Ads"), nullptr);
  EXPECT_NE(engine.find("Level"), nullptr);
  // The two roots are Ads, which was marked to be kept, and Level from the new scene; Menu has
  // gone.
  EXPECT_EQ(engine.roots().size(), 2u);
  auto it = std::find(callLog().begin(), callLog().end(), "Menu.destroy");
  EXPECT_NE(it, callLog().end());
  EXPECT_EQ(std::count(callLog().begin(), callLog().end(), "Ads.destroy"), 0);
}

TEST_F(EngineTest, DestroyIsDeferredAndRefsGoStale) {
  auto* a = probeObject("A");
  auto* kid = probeObject("Kid", a);
  Ref<SceneObject> ra = a, rk = kid;
  Ref<Probe> rp = kid->getComponent<Probe>();
  frames(1);
  engine.destroy(a);
  EXPECT_TRUE(ra);
  EXPECT_EQ(engine.find("A"), nullptr) << "a doomed object is no longer found";
  frames(1);
  EXPECT_FALSE(ra);
  EXPECT_FALSE(rk);
  EXPECT_FALSE(rp);
  EXPECT_EQ(engine.objectCount(), 0u);
}

TEST_F(EngineTest, TemplatesCopyIntoTheSceneWithLifecycleAfterWiring) {
  engine.registerTemplate("Ads", [](Engine& e, SceneObject* parent) {
    auto* o = e.createObject("AdsManager", parent);
    auto* p = o->addComponent<Probe>();
    p->count = 7;  // wired before creation runs
    e.createObject("Child", o);
    return o;
  });
  auto* a = engine.instantiate("Ads");
  auto* b = engine.instantiate("Ads");
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->getComponent<Probe>()->count, 7);
  EXPECT_NE(a->findChild("Child"), nullptr);
  EXPECT_EQ(callLog(), (std::vector<std::string>{"AdsManager.create", "AdsManager.enable",
                                                 "AdsManager.create", "AdsManager.enable"}));
  EXPECT_EQ(engine.instantiate("Missing"), nullptr);
}

TEST_F(EngineTest, FindWithTagSkipsInactiveAndFollowsSceneOrder) {
  auto* first = engine.createObject("First");
  auto* second = engine.createObject("Second");
  auto* holder = engine.createObject("Holder");
  auto* third = engine.createObject("Third", holder);
  for (auto* o : {first, second, third}) o->setTag("Player");
  EXPECT_EQ(engine.findWithTag("Player"), first);
  first->setActive(false);
  EXPECT_EQ(engine.findWithTag("Player"), second);
  second->setTag("Untagged");
  holder->setActive(false);
  EXPECT_EQ(engine.findWithTag("Player"), nullptr);
  holder->setActive(true);
  EXPECT_EQ(engine.findWithTag("Player"), third);
  // First is found ahead of Third although it was reactivated last: its place in the scene
  // decides.
  first->setActive(true);
  EXPECT_EQ(engine.findWithTag("Player"), first);
  EXPECT_EQ(engine.findAllWithTag("Player").size(), 2u);
}

// Tearing down many objects that share tags keeps the tag lists of the ones that stay, in order.
TEST_F(EngineTest, DestroyingMostObjectsKeepsTheTagsOfThoseThatStay) {
  std::vector<SceneObject*> keptCars, keptOthers;
  // Holders with i % 10 equal to 0 or 1 stay, which makes 20 untagged cars and 20 tagged ones; the
  // other 160 are destroyed. The pointers are gathered in creation order, so comparing the vectors
  // checks order as well as content.
  for (int i = 0; i < 200; ++i) {
    auto* holder = engine.createObject("Holder" + std::to_string(i));
    auto* child = engine.createObject("Car", holder);
    child->setTag(i % 2 ? "trafic" : "Untagged");
    if (i % 10 == 1)
      keptCars.push_back(child);
    else if (i % 10 == 0)
      keptOthers.push_back(child);
    else
      engine.destroy(holder);
  }
  frames(1);
  EXPECT_EQ(engine.findAllWithTag("trafic"), keptCars);
  EXPECT_EQ(engine.findWithTag("Untagged"), keptOthers.front()->parent());  // holders are untagged too
  engine.clear();
  EXPECT_TRUE(engine.findAllWithTag("trafic").empty());
  EXPECT_EQ(engine.findWithTag("Untagged"), nullptr);
}

TEST_F(EngineTest, ReparentingKeepsTheWorldPose) {
  auto* a = engine.createObject("A");
  a->setLocalPosition({10, 0, 0});
  a->setLocalEulerDegrees({0, 90, 0});
  a->setLocalScale({2, 2, 2});
  auto* b = engine.createObject("B");
  b->setLocalPosition({3, 4, 5});
  b->setLocalEulerDegrees({0, 30, 0});
  Vec3 before = b->position();
  Vec3 fwd = b->forward();
  b->setParent(a);
  EXPECT_EQ(a->child(0), b);
  EXPECT_EQ(a->findChild("B"), b);
  EXPECT_NEAR(glm::distance(b->position(), before), 0.f, 1e-4f);
  EXPECT_NEAR(glm::distance(b->forward(), fwd), 0.f, 1e-4f);
  a->setLocalPosition({0, 0, 0});
  EXPECT_NEAR(glm::distance(b->position(), before - Vec3(10, 0, 0)), 0.f, 1e-4f) << "children follow";
  b->setParent(nullptr);
  EXPECT_NEAR(glm::distance(b->position(), before - Vec3(10, 0, 0)), 0.f, 1e-4f);
  // The parent's scale of 2 must not stick to B once it has been moved in and out again.
  EXPECT_NEAR(b->localScale().x, 1.f, 1e-5f);
}

// Setting a pose again skips the work when nothing changes; a rotation set another way in
// between must not make the old local rotation look current.
TEST_F(EngineTest, LocalPoseSetAgainAfterAWorldSetTakesEffect) {
  auto* parent = engine.createObject("Parent");
  parent->setLocalEulerDegrees({0, 90, 0});
  auto* o = engine.createObject("Child", parent);
  Quat tilt = eulerDegrees({20, 0, 0});
  o->setLocalRotation(tilt);
  uint64_t version = o->poseVersion();
  o->setLocalRotation(tilt);
  o->setLocalPosition(o->localPosition());
  EXPECT_EQ(o->poseVersion(), version) << "the same values change nothing";
  Vec3 fwd = o->forward();
  // A world rotation of identity under a parent turned by 90 degrees changes the child's local
  // rotation, so setting the same tilt as before now has real work to do.
  o->setRotation(Quat(1, 0, 0, 0));
  o->setLocalRotation(tilt);
  EXPECT_NEAR(glm::distance(o->forward(), fwd), 0.f, 1e-5f);
  parent->setLocalPosition({0, 0, 3});
  EXPECT_NE(o->poseVersion(), version) << "a parent's move reaches the child's version";
  EXPECT_NEAR(o->position().z, 3.f, 1e-5f);
}

TEST_F(EngineTest, FixedStepsFollowScaledTime) {
  int steps = 0;
  struct Counter : Subsystem {
    int* n;
    void simulate(float dt) override {
      EXPECT_FLOAT_EQ(dt, 0.02f);
      ++*n;
    }
  } counter;
  counter.n = &steps;
  engine.addSubsystem(&counter);
  frames(60);
  // The step stays at 0.02 s and the number of steps follows scaled time: 1 s gives 50, the next 2
  // s at scale 2 give 100 more, and scale 0 gives none.
  EXPECT_EQ(steps, 50);
  engine.clock().timeScale = 2;
  frames(60);
  EXPECT_EQ(steps, 150);
  engine.clock().timeScale = 0;
  frames(60);
  EXPECT_EQ(steps, 150);
  // The counter lives on this function's stack and the engine in the fixture, which lives longer,
  // so it has to be taken out before the test ends.
  engine.removeSubsystem(&counter);
}

}  // namespace
}  // namespace gs::test
