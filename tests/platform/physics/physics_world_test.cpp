#include "platform/physics/physics_world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/vehicle/vehicle_physics.h"

namespace gs {

// Writes down every trigger and collision call it hears, as "enter Other".
class PhysicsProbe : public Component {
  GS_COMPONENT(PhysicsProbe)
 public:
  std::vector<std::string> calls;
  int stays = 0;
  std::string lastCollisionTag;
  Vec3 lastNormal{0};
  std::function<void(SceneObject&)> onEnter;
  void onTriggerEnter(SceneObject& o) override {
    calls.push_back("enter " + o.name());
    // Runs after the call is written down, so an exit caused by the handler itself is listed after
    // its enter.
    if (onEnter) onEnter(o);
  }
  void onTriggerStay(SceneObject&) override { ++stays; }
  void onTriggerExit(SceneObject& o) override { calls.push_back("exit " + o.name()); }
  void onCollisionEnter(const Collision& c) override {
    calls.push_back("hit " + c.other->name());
    lastCollisionTag = c.other->tag();
    lastNormal = c.normal;
  }
};
GS_REGISTER(PhysicsProbe)

// Moves its object away and destroys it in the same update, after that frame's physics step.
class MoveAndGo : public Component {
  GS_COMPONENT(MoveAndGo)
 public:
  void update() override {
    // The move comes first, so the world is left with a moved object that is gone by the next
    // step.
    object().setPosition(Vec3(10, 0, 20));
    engine().destroy(&object());
  }
};
GS_REGISTER(MoveAndGo)

namespace {

using Calls = std::vector<std::string>;

struct PhysicsTest : ::testing::Test {
  Engine engine;
  // Built from the engine, so it is declared after it and destroyed before it.
  PhysicsWorld world{engine};

  void step(int n = 1) {
    // A frame as long as the fixed step runs one physics step, and the counts of stay calls in the
    // tests depend on that.
    for (int i = 0; i < n; ++i) engine.frame(engine.clock().fixedDeltaTime);
  }
  SceneObject* trigger(const std::string& name, Vec3 at, Vec3 size) {
    SceneObject* o = createStaticBox(engine, name, at, size);
    o->getComponent<BoxCollider>()->isTrigger = true;
    o->addComponent<PhysicsProbe>();
    return o;
  }
  // A floating kinematic sphere moved by setting its position.
  SceneObject* mover(const std::string& name, Vec3 at) {
    SceneObject* o = engine.createObject(name);
    o->setPosition(at);
    // Kinematic, so gravity leaves it alone and it stays where the test puts it.
    o->addComponent<RigidBody>()->isKinematic = true;
    o->addComponent<SphereCollider>()->radius = 0.5f;
    o->addComponent<PhysicsProbe>();
    return o;
  }
  static PhysicsProbe& probe(SceneObject* o) { return *o->getComponent<PhysicsProbe>(); }
};

TEST_F(PhysicsTest, TriggerEnterStayAndExitReachBothObjects) {
  SceneObject* zone = trigger("Zone", Vec3(0), Vec3(4));
  SceneObject* ball = mover("Ball", Vec3(10, 0, 0));
  step(2);
  EXPECT_TRUE(probe(zone).calls.empty());
  // The zone is a 4 m cube round the origin, so x = 10 is outside it and the origin inside.
  ball->setPosition(Vec3(0));
  step();
  EXPECT_EQ(probe(zone).calls, Calls{"enter Ball"});
  EXPECT_EQ(probe(ball).calls, Calls{"enter Zone"});
  // The step that reports the enter doesn't also report a stay.
  EXPECT_EQ(probe(zone).stays, 0);
  step(5);
  EXPECT_EQ(probe(zone).stays, 5);  // once every physics step
  EXPECT_EQ(probe(ball).stays, 5);
  ball->setPosition(Vec3(10, 0, 0));
  step();
  EXPECT_EQ(probe(zone).calls, (Calls{"enter Ball", "exit Ball"}));
  EXPECT_EQ(probe(ball).calls, (Calls{"enter Zone", "exit Zone"}));
}

TEST_F(PhysicsTest, StaticObjectsWithoutBodiesNeverReport) {
  SceneObject* zone = trigger("Zone", Vec3(0), Vec3(4));
  // The wall lies wholly inside the zone, but neither has a RigidBody, so the pair is not
  // reported.
  SceneObject* wall = createStaticBox(engine, "Wall", Vec3(0), Vec3(1));
  wall->addComponent<PhysicsProbe>();
  step(3);
  EXPECT_TRUE(probe(zone).calls.empty());
  EXPECT_TRUE(probe(wall).calls.empty());
}

// A body's trigger that waits for one tag: a bare wall without it is not reported (nobody could
// hear it), a wall with it is, and so is a wall with someone on it to hear; a wall that takes the
// tag later is reported from then on.
TEST_F(PhysicsTest, TriggerWithATagReportsOnlyThatTagOrWhatSomeoneHears) {
  SceneObject* car = mover("Car", Vec3(100, 0, 0));
  SceneObject* volume = engine.createObject("Volume", car);
  auto* box = volume->addComponent<BoxCollider>();
  box->size = Vec3(30, 2, 2);
  box->isTrigger = true;
  box->triggerTag = "Player";
  createStaticBox(engine, "Bare", Vec3(-10, 0, 0), Vec3(1));
  createStaticBox(engine, "Bus", Vec3(0, 0, 0), Vec3(1))->setTag("Player");
  createStaticBox(engine, "Heard", Vec3(10, 0, 0), Vec3(1))->addComponent<PhysicsProbe>();
  SceneObject* later = createStaticBox(engine, "Later", Vec3(5, 0, 0), Vec3(1));
  step(2);
  car->setPosition(Vec3(0));
  step(2);
  EXPECT_EQ(probe(car).calls, (Calls{"enter Bus", "enter Heard"}));
  later->setTag("Player");
  step();
  EXPECT_EQ(probe(car).calls, (Calls{"enter Bus", "enter Heard", "enter Later"}));
  box->triggerTag.clear();
  car->setPosition(Vec3(100, 0, 0));
  step();
  car->setPosition(Vec3(0));
  step();
  EXPECT_EQ(probe(car).calls.size(), 10u);  // three exits, then all four walls enter
  EXPECT_EQ(probe(car).calls.back(), "enter Later");
}

TEST_F(PhysicsTest, DeactivationRunsExitsAndActivationEntersAgain) {
  SceneObject* zone = trigger("Zone", Vec3(0), Vec3(4));
  SceneObject* ball = mover("Ball", Vec3(0));
  step(2);
  // The zone goes away under the ball (a fuel stop switched off), then comes back.
  zone->setActive(false);
  // The exit comes from setActive itself, before another step runs.
  EXPECT_EQ(probe(ball).calls, (Calls{"enter Zone", "exit Zone"}));
  EXPECT_EQ(probe(zone).calls, Calls{"enter Ball"});  // asleep: it hears nothing
  step(3);
  EXPECT_EQ(probe(ball).calls.size(), 2u);
  zone->setActive(true);
  step();
  EXPECT_EQ(probe(ball).calls, (Calls{"enter Zone", "exit Zone", "enter Zone"}));
  // Now the ball's side is switched off and on.
  ball->setActive(false);
  // The zone slept through its own switch-off, so it heard no exit then.
  EXPECT_EQ(probe(zone).calls, (Calls{"enter Ball", "enter Ball", "exit Ball"}));
  ball->setActive(true);
  step();
  EXPECT_EQ(probe(zone).calls.back(), "enter Ball");
}

TEST_F(PhysicsTest, HandlerThatSwitchesOffItsZoneGetsOneExitAndNoStay) {
  SceneObject* zone = trigger("Pump", Vec3(0), Vec3(4));
  SceneObject* ball = mover("Bus", Vec3(10, 0, 0));
  // Switches the zone off in the middle of its own enter call. The exit must then come once, and
  // the pair must not go on to stays.
  probe(ball).onEnter = [](SceneObject& other) { other.setActive(false); };
  step();
  ball->setPosition(Vec3(0));
  step(3);
  EXPECT_EQ(probe(ball).calls, (Calls{"enter Pump", "exit Pump"}));
  EXPECT_EQ(probe(ball).stays, 0);
  EXPECT_FALSE(zone->activeSelf());
}

TEST_F(PhysicsTest, SwitchingKinematicInsideAVolumeKeepsItInside) {
  SceneObject* zone = trigger("Pump", Vec3(0), Vec3(4));
  SceneObject* bus = engine.createObject("Bus");
  auto* rb = bus->addComponent<RigidBody>();
  rb->useGravity = false;
  bus->addComponent<BoxCollider>();
  step(2);
  rb->isKinematic = true;  // held still while refuelling
  step(3);
  rb->isKinematic = false;
  step(3);
  EXPECT_EQ(probe(zone).calls, Calls{"enter Bus"});
  // Eight steps in total: the first gives the enter and the other seven a stay each. A change of
  // body kind that dropped the pair would add an exit and a second enter and cost a stay.
  EXPECT_EQ(probe(zone).stays, 7);
}

TEST_F(PhysicsTest, DestroyingAnObjectRunsTheExitsOnTheOtherSide) {
  SceneObject* zone = trigger("Zone", Vec3(0), Vec3(4));
  SceneObject* ball = mover("Ball", Vec3(0));
  step(2);
  engine.destroy(ball);
  step();
  EXPECT_EQ(probe(zone).calls, (Calls{"enter Ball", "exit Ball"}));
  int stays = probe(zone).stays;
  step(3);
  EXPECT_EQ(probe(zone).stays, stays);
}

TEST_F(PhysicsTest, ChildColliderBelongsToTheBodyAbove) {
  SceneObject* zone = trigger("Zone", Vec3(0, 0, 0), Vec3(2));
  SceneObject* cart = engine.createObject("Cart");
  cart->setPosition(Vec3(0, 0, -3));
  cart->addComponent<RigidBody>()->isKinematic = true;
  cart->addComponent<PhysicsProbe>();
  SceneObject* nose = engine.createObject("Nose", cart);
  nose->setLocalPosition(Vec3(0, 0, 3));  // sits inside the zone
  // Nose is at z = -3 + 3 = 0, in the middle of the zone, while the cart has no collider of its
  // own and stands outside.
  nose->addComponent<SphereCollider>()->radius = 0.3f;
  step(2);
  EXPECT_EQ(nose->getComponent<SphereCollider>()->attachedRigidBody(), cart->getComponent<RigidBody>());
  // The body's object hears about its child's volume, and the zone meets the child collider.
  EXPECT_EQ(probe(cart).calls, Calls{"enter Zone"});
  EXPECT_EQ(probe(zone).calls, Calls{"enter Nose"});
  RaycastHit hit;
  // The ray passes through the zone, which is a trigger and skipped by default. The hit gives the
  // body's object in object and the collider's own object in collider.
  ASSERT_TRUE(world.raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), 10, hit));
  EXPECT_EQ(hit.object, cart);
  EXPECT_EQ(hit.collider, nose);
}

TEST_F(PhysicsTest, CollisionEnterNamesTheOtherObjectAndItsTag) {
  SceneObject* ground = createStaticBox(engine, "Road", Vec3(0, -0.5f, 0), Vec3(50, 1, 50));
  ground->setTag("Ground");
  ground->addComponent<PhysicsProbe>();
  SceneObject* crate = engine.createObject("Crate");
  crate->setPosition(Vec3(0, 2, 0));
  crate->addComponent<RigidBody>()->mass = 50;
  crate->addComponent<BoxCollider>()->size = Vec3(1);
  crate->addComponent<PhysicsProbe>();
  // The ground's top is at y = 0, so the crate falls 1.5 m and rests with its centre at 0.5. 100
  // steps of 0.02 s leave time for that.
  step(100);
  EXPECT_EQ(probe(crate).calls, Calls{"hit Road"});  // once, not every step it rests
  EXPECT_EQ(probe(crate).lastCollisionTag, "Ground");
  EXPECT_GT(probe(crate).lastNormal.y, 0.9f);  // pushes the crate up
  EXPECT_EQ(probe(ground).calls, Calls{"hit Crate"});
  EXPECT_NEAR(crate->position().y, 0.5f, 0.05f);
}

TEST_F(PhysicsTest, RaycastFindsTheNearestColliderWithinItsLength) {
  createStaticBox(engine, "Near", Vec3(0, 0, 5), Vec3(1));
  createStaticBox(engine, "Far", Vec3(0, 0, 10), Vec3(1));
  trigger("Volume", Vec3(0, 0, 2), Vec3(1));
  RaycastHit hit;
  // The direction has length 2, yet the distance must come out as 4.5 m, the near face at 5 - 0.5,
  // and not in multiples of the direction.
  ASSERT_TRUE(world.raycast(Vec3(0), Vec3(0, 0, 2), 20, hit));
  EXPECT_EQ(hit.object->name(), "Near");
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
  EXPECT_NEAR(hit.point.z, 4.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.z, -1, 1e-3f);
  EXPECT_FALSE(world.raycast(Vec3(0), Vec3(0, 0, 1), 4, hit));  // too short
  // The last argument includes triggers, so Volume at z = 2 is now the nearest.
  ASSERT_TRUE(world.raycast(Vec3(0), Vec3(0, 0, 1), 20, hit, true));
  EXPECT_EQ(hit.object->name(), "Volume");
  EXPECT_FALSE(world.raycast(Vec3(0), Vec3(0, 1, 0), 20, hit));
}

// Colliders whose objects did not move skip their pose check; one moved through its parent, or
// turned and then moved, must still be found where it is now.
TEST_F(PhysicsTest, StaticCollidersMovedByCodeAreFoundWhereTheyAreNow) {
  RaycastHit hit;
  // Gives the z at which a ray along +z from z = 0 first hits, or -1 for a miss, a value no hit
  // can have.
  auto hitZ = [&](float x) {
    return world.raycast(Vec3(x, 0, 0), Vec3(0, 0, 1), 50, hit) ? hit.point.z : -1.0f;
  };
  SceneObject* holder = engine.createObject("Holder");
  SceneObject* wall = createStaticBox(engine, "Wall", Vec3(0, 0, 5), Vec3(1));
  wall->setParent(holder);
  SceneObject* turned = createStaticBox(engine, "Turned", Vec3(10, 0, 5), Vec3(1));
  turned->setRotation(eulerDegrees({0, 45, 0}));
  step(3);
  EXPECT_NEAR(hitZ(0), 4.5f, 1e-3f);
  // Moves the wall through its parent alone; its face goes from 4.5 to 7.5.
  holder->setPosition(Vec3(0, 0, 3));
  step();
  EXPECT_NEAR(hitZ(0), 7.5f, 1e-3f);
  step(3);
  EXPECT_NEAR(hitZ(0), 7.5f, 1e-3f);
  // Turned by 45 degrees, the unit box points an edge at the ray, half its diagonal before its
  // centre: 5 - 0.707 = 4.293.
  float diagonal = 5 - std::sqrt(0.5f);
  EXPECT_NEAR(hitZ(10), diagonal, 1e-3f);
  turned->setPosition(Vec3(10, 0, 9));
  step();
  EXPECT_NEAR(hitZ(10), diagonal + 4, 1e-3f);
  // An object with two colliders keeps the other one in step when one goes, also when it goes
  // between a move and the next step; one moved and destroyed after a step is simply gone.
  auto* second = wall->addComponent<SphereCollider>();
  // The sphere lies wholly inside the box and can't be the first hit, so the results below come
  // from the box.
  second->radius = 0.25f;
  step();
  holder->setPosition(Vec3(0, 0, 1));
  // Switched off while the parent's move is still waiting for a step. The wall stands at 1 + 5 =
  // 6, so its face must be found at 5.5.
  second->setEnabled(false);
  step();
  EXPECT_NEAR(hitZ(0), 5.5f, 1e-3f);
  // The new component's update runs within the next step, so the step after that finds the object
  // moved and destroyed.
  turned->addComponent<MoveAndGo>();
  step();
  holder->setPosition(Vec3(0, 0, 2));
  step();
  EXPECT_NEAR(hitZ(0), 6.5f, 1e-3f);
  EXPECT_FLOAT_EQ(hitZ(10), -1.0f);
}

TEST_F(PhysicsTest, KinematicBodyFollowsItsObjectAndIgnoresGravity) {
  SceneObject* lift = mover("Lift", Vec3(0, 3, 0));
  step(20);
  EXPECT_NEAR(lift->position().y, 3, 1e-4f);
  lift->setPosition(Vec3(0, 4, 0));
  step();
  RaycastHit hit;
  ASSERT_TRUE(world.raycast(Vec3(0, 10, 0), Vec3(0, -1, 0), 20, hit));
  EXPECT_NEAR(hit.point.y, 4.5f, 1e-3f);
}

// A kinematic body that stands still keeps its box between steps: a collider added to it, and a
// move after a long stand, must still be found.
TEST_F(PhysicsTest, StandingKinematicBodyFoundAfterGainingAColliderAndAfterMoving) {
  SceneObject* car = mover("Car", Vec3(0, 0, 5));
  step(10);
  SceneObject* trailer = engine.createObject("Trailer", car);
  trailer->setLocalPosition(Vec3(4, 0, 0));
  // Trailer has no body of its own, so its box joins the car's body, which has stood still for 10
  // steps. It is at (4, 0, 5), with its face at z = 4.5.
  trailer->addComponent<BoxCollider>()->size = Vec3(1);
  step(3);
  RaycastHit hit;
  ASSERT_TRUE(world.raycast(Vec3(4, 0, 0), Vec3(0, 0, 1), 20, hit));
  EXPECT_NEAR(hit.point.z, 4.5f, 1e-3f);
  step(10);
  car->setPosition(Vec3(0, 0, 8));
  step();
  ASSERT_TRUE(world.raycast(Vec3(4, 0, 0), Vec3(0, 0, 1), 20, hit));
  EXPECT_NEAR(hit.point.z, 7.5f, 1e-3f);
  ASSERT_TRUE(world.raycast(Vec3(0), Vec3(0, 0, 1), 20, hit));
  EXPECT_NEAR(hit.point.z, 7.5f, 1e-3f);
}

// The standing body's frame is kept while its pose stands: a move of its parent, and a turn back
// to kinematic after it fell as a dynamic body, must still reach Bullet.
TEST_F(PhysicsTest, StandingKinematicBodyFollowsItsParentAndASwitchBackToKinematic) {
  SceneObject* holder = engine.createObject("Holder");
  SceneObject* car = mover("Car", Vec3(0, 0, 5));
  car->setParent(holder);
  step(5);
  RaycastHit hit;
  auto hitZ = [&] { return world.raycast(Vec3(0), Vec3(0, 0, 1), 50, hit) ? hit.point.z : -1.0f; };
  EXPECT_NEAR(hitZ(), 4.5f, 1e-3f);
  holder->setPosition(Vec3(0, 0, 3));
  step();
  EXPECT_NEAR(hitZ(), 7.5f, 1e-3f);
  auto* body = car->getComponent<RigidBody>();
  body->isKinematic = false;
  step(30);  // falls away below the ray
  EXPECT_LT(car->position().y, -1);
  EXPECT_FLOAT_EQ(hitZ(), -1.0f);
  body->isKinematic = true;
  car->setPosition(Vec3(0, 0, 12));
  step();
  EXPECT_NEAR(hitZ(), 11.5f, 1e-3f);
}

// A ray told it cannot reach a body never meets it: checked against the ray itself over a fan of
// rays round a turned, moving box, and the rays well clear of it are told so.
TEST_F(PhysicsTest, RayMayHitIsFalseOnlyForRaysThatMissTheBody) {
  SceneObject* bus = engine.createObject("Bus");
  bus->setPosition(Vec3(3, 1, 8));
  bus->setRotation(eulerDegrees({0, 30, 0}));
  auto* body = bus->addComponent<RigidBody>();
  body->useGravity = false;
  bus->addComponent<BoxCollider>()->size = Vec3(2.5f, 3, 11);
  body->setVelocity(Vec3(4, 0, 1));
  step(3);
  int told = 0, met = 0;
  for (float x = -12; x <= 18; x += 1.5f)
    for (float yaw = -80; yaw <= 80; yaw += 10) {
      Vec3 origin(x, 1, -4), dir = eulerDegrees({0, yaw, 0}) * Vec3(0, 0, 1);
      RaycastHit hit;
      bool hits = world.raycast(origin, dir, 10, hit) && hit.object == bus;
      bool may = world.rayMayHit(*body, origin, dir, 10);
      EXPECT_TRUE(may || !hits) << "x " << x << " yaw " << yaw;
      told += !may;
      met += hits;
    }
  EXPECT_GT(met, 0);
  EXPECT_GT(told, 100);
  EXPECT_FALSE(world.rayMayHit(*body, Vec3(3, 1, -20), Vec3(0, 0, 1), 10));
  EXPECT_TRUE(world.rayMayHit(*body, Vec3(3, 1, -5), Vec3(0, 0, 1), 10));
}

TEST_F(PhysicsTest, FrozenAxesHoldAndVelocityCanBeWrittenAndRead) {
  SceneObject* a = engine.createObject("A");
  auto* rb = a->addComponent<RigidBody>();
  a->addComponent<SphereCollider>();
  rb->freezePositionY = true;
  // The y part is dropped by the freeze, while x carries the sphere 2 m in one second.
  rb->setVelocity(Vec3(2, 5, 0));
  step(50);                                // one second
  EXPECT_NEAR(a->position().y, 0, 1e-3f);  // neither falls nor rises
  EXPECT_NEAR(a->position().x, 2, 0.05f);
  EXPECT_NEAR(rb->velocity().x, 2, 1e-3f);
  EXPECT_NEAR(rb->velocity().y, 0, 1e-3f);
  rb->freezePositionY = false;
  // Half a second of falling at about 9.8 m/s² gives roughly -4.9, past the -4 asked for.
  step(25);
  EXPECT_LT(rb->velocity().y, -4);  // falls again
  rb->freezeRotationX = rb->freezeRotationY = rb->freezeRotationZ = true;
  rb->setAngularVelocity(Vec3(0, 3, 0));
  step(10);
  EXPECT_NEAR(glm::length(rb->angularVelocity()), 0, 1e-4f);
}

TEST_F(PhysicsTest, MovedByCodeADynamicBodyJumpsThere) {
  SceneObject* a = engine.createObject("A");
  a->addComponent<RigidBody>()->useGravity = false;
  a->addComponent<BoxCollider>();
  step(2);
  // A dynamic body's pose comes from the simulation, but a position set by code must win and not
  // be written over by the next step.
  a->setPosition(Vec3(30, 0, 0));
  step(2);
  EXPECT_NEAR(a->position().x, 30, 1e-3f);
}

TEST(PhysicsTeardown, EngineAndWorldGoInEitherOrder) {
  // Sets up a trigger with a kinematic ball inside it and a vehicle under throttle, then runs
  // three frames, so that overlaps and vehicle state exist when the teardown starts.
  auto build = [](Engine& e) {
    SceneObject* zone = createStaticBox(e, "Zone", Vec3(0), Vec3(4));
    zone->getComponent<BoxCollider>()->isTrigger = true;
    SceneObject* ball = e.createObject("Ball");
    ball->addComponent<RigidBody>()->isKinematic = true;
    ball->addComponent<SphereCollider>();
    ball->addComponent<PhysicsProbe>();
    SceneObject* bus = e.createObject("Bus");
    bus->addComponent<RigidBody>()->mass = 12000;
    bus->addComponent<BoxCollider>()->size = Vec3(2.5f, 3, 11);
    bus->addComponent<VehiclePhysics>()->throttleInput = 1;
    for (int i = 0; i < 3; ++i) e.frame(0.02f);
  };
  {
    auto engine = std::make_unique<Engine>();
    auto world = std::make_unique<PhysicsWorld>(*engine);
    build(*engine);
    // World first: the components are left without one, and the vehicle's reset and setActive must
    // cope with that.
    world.reset();
    engine->frame(0.02f);  // components run on without a world
    engine->find("Bus")->getComponent<VehiclePhysics>()->reset();
    engine->find("Bus")->setActive(false);
    engine.reset();
  }
  {
    auto engine = std::make_unique<Engine>();
    auto world = std::make_unique<PhysicsWorld>(*engine);
    build(*engine);
    // Engine first: by the time it is gone, its bodies must have been withdrawn from the world
    // that remains.
    engine.reset();
    EXPECT_EQ(world->bodyCount(), 0u);
    world.reset();
  }
  {
    Engine engine;
    PhysicsWorld world(engine);
    build(engine);
    // clear() removes the objects while engine and world stay alive, and the colliders must go
    // with them.
    engine.clear();
    EXPECT_EQ(world.colliderCount(), 0u);
  }
}

TEST(PhysicsLateWorld, AdoptsComponentsEnabledBeforeIt) {
  Engine engine;
  createStaticBox(engine, "Floor", Vec3(0, -0.5f, 0), Vec3(10, 1, 10));
  PhysicsWorld world(engine);
  RaycastHit hit;
  // The floor was created before the world, which must pick it up on construction; no step runs
  // before the ray.
  EXPECT_TRUE(world.raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), 10, hit));
  EXPECT_EQ(PhysicsWorld::get(), &world);
}

// A town's colliders leave in bulk (a level torn down) and one by one (a car destroyed): the ones
// left are still counted, still hit, and a body's own still leave with it, after the list has
// closed the holes the others left.
TEST_F(PhysicsTest, CollidersThatStayAreCountedAndHitAfterMostOthersLeave) {
  std::vector<SceneObject*> boxes;
  for (int i = 0; i < 300; ++i)
    boxes.push_back(createStaticBox(engine, "Box" + std::to_string(i), Vec3(i * 3.0f, 0, 0), Vec3(1)));
  SceneObject* car = mover("Car", Vec3(0, 10, 0));
  step();
  ASSERT_EQ(world.colliderCount(), 301u);
  for (int i = 0; i < 300; ++i)
    if (i % 7 != 3) engine.destroy(boxes[static_cast<size_t>(i)]);
  step();
  EXPECT_EQ(world.colliderCount(), 43u + 1u);
  for (int i : {3, 150, 297, 10, 299}) {
    RaycastHit hit;
    bool stays = i % 7 == 3;
    EXPECT_EQ(world.raycast(Vec3(i * 3.0f, 5, 0), Vec3(0, -1, 0), 10, hit), stays) << "box " << i;
    if (stays) {
      EXPECT_EQ(hit.collider, boxes[static_cast<size_t>(i)]);
    }
  }
  engine.destroy(car->getComponent<RigidBody>());
  step();
  RaycastHit hit;
  ASSERT_TRUE(world.raycast(Vec3(0, 15, 0), Vec3(0, -1, 0), 10, hit));  // now a collider of its own
  EXPECT_EQ(hit.collider, car);
  engine.clear();
  EXPECT_EQ(world.colliderCount(), 0u);
}

}  // namespace
}  // namespace gs
