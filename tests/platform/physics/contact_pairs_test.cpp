/*
 * Feeds touching pairs to ContactPairs by hand, step after step, and checks which enter, stay,
 * exit and hit calls reach the objects on each side. Probe components record the calls as strings,
 * so one comparison covers both their number and their order. Each step runs beginStep, then the
 * adds, then dispatch, and a pair's state carries over from one step to the next. The cases also
 * cover colliders dropped between steps and from inside a handler.
 */
#include "platform/physics/contact_pairs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace gs {

// Writes down every trigger and collision call it hears, as "enter Other".
class ContactProbe : public Component {
  GS_COMPONENT(ContactProbe)
 public:
  std::vector<std::string> calls;
  // Runs after the call is recorded, while dispatch is still going on, so a test can change the
  // pairs in the middle of a step.
  std::function<void()> onEnter;
  Vec3 normal{0}, relativeVelocity{0};
  void onTriggerEnter(SceneObject& o) override {
    calls.push_back("enter " + o.name());
    if (onEnter) onEnter();
  }
  void onTriggerStay(SceneObject& o) override { calls.push_back("stay " + o.name()); }
  void onTriggerExit(SceneObject& o) override { calls.push_back("exit " + o.name()); }
  void onCollisionEnter(const Collision& c) override {
    calls.push_back("hit " + c.other->name());
    normal = c.normal;
    relativeVelocity = c.relativeVelocity;
  }
};
GS_REGISTER(ContactProbe)

namespace {

using Calls = std::vector<std::string>;

// Colliders on objects of an engine with no physics world: the pairs are fed by hand, as the
// world feeds them from its contact manifolds.
struct ContactPairsTest : ::testing::Test {
  // Declared before the pairs, so it is destroyed after them: the colliders they were given
  // pointers to belong to its objects.
  Engine engine;
  ContactPairs pairs;

  Collider* collider(const std::string& name) {
    SceneObject* o = engine.createObject(name);
    o->addComponent<ContactProbe>();
    return o->addComponent<BoxCollider>();
  }
  static ContactProbe& probe(Collider* c) { return *c->object().getComponent<ContactProbe>(); }
  // One step that touches the given trigger pairs (ids 1, 2, 3 … by position in `all`).
  void stepTouching(const std::vector<std::pair<Collider*, Collider*>>& touching,
                    std::vector<Collider*> all) {
    // The id is the position plus one: with {gate, bus, car} the bus is 2, the number the tests
    // pass to drop. The list must keep its order between steps, or a lasting pair would get
    // another key.
    auto id = [&](Collider* c) { return uint32_t(std::find(all.begin(), all.end(), c) - all.begin() + 1); };
    pairs.beginStep();
    for (auto [a, b] : touching) pairs.addTrigger(pairKey(id(a), id(b)), a, b);
    pairs.dispatch();
  }
};

TEST_F(ContactPairsTest, ATriggerPairEntersStaysAndExitsOnBothSides) {
  Collider* gate = collider("Gate");
  Collider* bus = collider("Bus");
  std::vector<Collider*> all{gate, bus};
  stepTouching({{gate, bus}}, all);
  stepTouching({{bus, gate}}, all);  // either order is the same pair
  stepTouching({}, all);
  // A second empty step shows that the exit is not repeated.
  stepTouching({}, all);
  EXPECT_EQ(probe(gate).calls, (Calls{"enter Bus", "stay Bus", "exit Bus"}));
  EXPECT_EQ(probe(bus).calls, (Calls{"enter Gate", "stay Gate", "exit Gate"}));
  EXPECT_EQ(pairs.triggerCount(), 0u);
}

TEST_F(ContactPairsTest, ANullSideOrAColliderWithItselfIsNoPair) {
  Collider* gate = collider("Gate");
  pairs.beginStep();
  pairs.addTrigger(pairKey(1, 1), gate, gate);
  pairs.addTrigger(pairKey(1, 2), gate, nullptr);
  pairs.dispatch();
  EXPECT_EQ(pairs.triggerCount(), 0u);
  EXPECT_TRUE(probe(gate).calls.empty());
}

TEST_F(ContactPairsTest, DroppingAColliderExitsItsPairsOnlyWhenAsked) {
  Collider* gate = collider("Gate");
  Collider* bus = collider("Bus");
  Collider* car = collider("Car");
  std::vector<Collider*> all{gate, bus, car};
  stepTouching({{gate, bus}, {gate, car}}, all);
  // Called between steps, so this exit comes without a dispatch, and the empty step below must not
  // add another.
  pairs.drop(2, true);   // the bus leaves the world: its pair exits now
  pairs.drop(3, false);  // the car goes with the world: nobody hears of it
  stepTouching({}, all);
  EXPECT_EQ(probe(gate).calls, (Calls{"enter Bus", "enter Car", "exit Bus"}));
  EXPECT_EQ(probe(bus).calls, (Calls{"enter Gate", "exit Gate"}));
  EXPECT_EQ(probe(car).calls, (Calls{"enter Gate"}));
}

TEST_F(ContactPairsTest, AHandlerThatTakesAColliderOutSilencesItsPairsOfTheSameStep) {
  Collider* gate = collider("Gate");
  Collider* bus = collider("Bus");
  Collider* car = collider("Car");
  std::vector<Collider*> all{gate, bus, car};
  // The gate and bus pair is heard first; the car's pair is already added for this step but must
  // no longer be called.
  probe(bus).onEnter = [&] { pairs.drop(3, false); };  // entering the gate destroys the car
  stepTouching({{gate, bus}, {gate, car}}, all);
  EXPECT_EQ(probe(gate).calls, (Calls{"enter Bus"}));
  EXPECT_TRUE(probe(car).calls.empty());
}

TEST_F(ContactPairsTest, ASolidTouchIsReportedOnceWhenItBeginsWithMirroredNormals) {
  SceneObject* bus = engine.createObject("Bus");
  SceneObject* wall = engine.createObject("Wall");
  SceneObject* bumper = engine.createObject("Bumper", bus);
  for (SceneObject* o : {bus, wall, bumper}) o->addComponent<ContactProbe>();
  SolidPair touch{{bus, bumper, Vec3(5, 0, 0)}, {wall, {}, Vec3(0)}, Vec3(1, 0, 0), Vec3(0, 0, 1)};
  // hasSolid must be false again after beginStep even when the pair touched in the step before: it
  // answers for the current step only.
  auto step = [&](bool touching) {
    pairs.beginStep();
    if (touching) {
      EXPECT_FALSE(pairs.hasSolid(7));
      pairs.addSolid(7, touch);
      EXPECT_TRUE(pairs.hasSolid(7));
    }
    pairs.dispatch();
  };
  // Hits come at the first and fourth steps: the second only continues the touch, and the third
  // ends it so that it can begin anew.
  for (bool touching : {true, true, false, true}) step(touching);
  auto& onBus = *bus->getComponent<ContactProbe>();
  auto& onWall = *wall->getComponent<ContactProbe>();
  EXPECT_EQ(onBus.calls, (Calls{"hit Wall", "hit Wall"}));
  // The bumper hears the touch as well as its parent, while the wall is told of the bus alone,
  // once per touch.
  EXPECT_EQ(bumper->getComponent<ContactProbe>()->calls, (Calls{"hit Wall", "hit Wall"}));
  EXPECT_EQ(onWall.calls, (Calls{"hit Bus", "hit Bus"}));
  EXPECT_EQ(onBus.normal, Vec3(0, 0, 1));
  EXPECT_EQ(onWall.normal, Vec3(0, 0, -1));
  // Own velocity minus the other's: 5 - 0 for the bus, 0 - 5 for the wall.
  EXPECT_EQ(onBus.relativeVelocity, Vec3(5, 0, 0));
  EXPECT_EQ(onWall.relativeVelocity, Vec3(-5, 0, 0));
}

}  // namespace
}  // namespace gs
