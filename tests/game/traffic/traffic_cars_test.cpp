// Route cars, kit cars, damageable cars, spinners and the bus's signal probe, in small scenes with
// real physics: the bus is a kinematic box tagged "Player" moved by hand.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/mission/checkparking.h"
#include "game/state/Keys.h"
#include "game/traffic/CheckpostGate.h"
#include "game/traffic/DetectPlayerAhead.h"
#include "game/traffic/EnemyCars.h"
#include "game/traffic/RotateCoin.h"
#include "game/traffic/TrafficCars.h"
#include "game/traffic/TrafficControler.h"
#include "game/traffic/checkSignalForPlayer.h"
#include "game/traffic/rotateTyres.h"
#include "platform/anim/animation_system.h"
#include "platform/core/log.h"
#include "platform/movers/car_kit.h"
#include "platform/movers/route_mover.h"
#include "platform/physics/physics_world.h"
#include "platform/prefs/prefs.h"
#include "platform/time/time.h"

namespace gs::test {
namespace {

// Puts cars, a checkpost or a signal in a small physics scene, moves the bus by hand, steps the
// engine and then reads the outcome from speeds, enabled flags and log lines. A move has no effect
// until frames() runs, so the tests step a few frames after each one. The log sink and the time
// scale outlive a single test, so SetUp() and TearDown() set them at both ends. Most scenes switch
// off the sensors they are not about, so that a stop can have one cause.
struct TrafficTest : ::testing::Test {
  Engine engine;
  PhysicsWorld world{engine};
  std::vector<std::string> logs;
  SceneObject* bus = nullptr;

  void SetUp() override {
    Prefs::useMemory();
    Time::setTimeScale(1);
    setLogEcho(false);
    setLogSink([this](const std::string& l) { logs.push_back(l); });
    // Parked 500 m behind the origin, out of reach of everything the tests build there. Sending it
    // back to this spot later plays the bus driving away.
    bus = solid("Bus", {0, 0, -500}, {2.5f, 3, 11});
    bus->setTag("Player");
  }
  void TearDown() override {
    // The sink holds a pointer to this fixture, so it has to go before the fixture does.
    setLogSink(nullptr);
    setLogEcho(true);
    Time::setTimeScale(1);
  }
  // A kinematic box standing on the ground at `at`.
  SceneObject* solid(const std::string& name, Vec3 at, Vec3 size) {
    auto* o = engine.createObject(name);
    o->setPosition(at);
    o->addComponent<RigidBody>()->isKinematic = true;
    auto* box = o->addComponent<BoxCollider>();
    box->size = size;
    // Raised by half the height so that the object's position is at the foot of the box: the 3 m
    // high bus fills heights 0 to 3.
    box->center = {0, size.y * 0.5f, 0};
    return o;
  }
  SceneObject* child(SceneObject* parent, const std::string& name, Vec3 local) {
    auto* o = engine.createObject(name, parent);
    o->setLocalPosition(local);
    return o;
  }
  // A route car as the town builds one, at the origin driving +z at 10 m/s.
  SceneObject* routeCar(const std::string& name = "Car", Vec3 at = Vec3(0)) {
    auto* car = solid(name, at, {1.8f, 1.4f, 4.5f});
    car->setTag("trafic");
    auto* m = car->addComponent<RouteMover>();
    // A loop of two 450 m straights joined by 30 m ends. Its first point is 50 m behind `at`,
    // which is why a start distance of 50 puts the car on `at`.
    m->points = {at + Vec3(0, 0, -50), at + Vec3(0, 0, 400), at + Vec3(-30, 0, 400), at + Vec3(-30, 0, -50)};
    m->startDistance = 50;  // at `at`, on the straight
    m->speed = 10;
    auto* tc = car->addComponent<TrafficCars>();
    tc->Tyres = child(car, "Tyres", Vec3(0));
    for (int i = 0; i < 4; ++i)
      child(tc->Tyres.get(), "Wheel" + std::to_string(i), Vec3(0))->addComponent<rotateTyres>();
    auto* volume = child(car, "Volume", {0, 1.3f, 2.5f});
    auto* box = volume->addComponent<BoxCollider>();
    box->isTrigger = true;
    // With its centre 2.5 m forward, the volume runs from 2.25 m behind the car's middle to 7.25 m
    // ahead: from the rear bumper to 5 m beyond the front one.
    box->size = {3.2f, 1.6f, 9.5f};
    auto* rays = car->addComponent<DetectPlayerAhead>();
    // The rays start 2.4 m forward, just outside the car's own box, which ends at 2.25 m.
    rays->left = child(car, "RayLeft", {-0.7f, 0.8f, 2.4f});
    rays->center = child(car, "RayCenter", {0, 0.8f, 2.4f});
    rays->right = child(car, "RayRight", {0.7f, 0.8f, 2.4f});
    return car;
  }
  static RouteMover& mover(SceneObject* car) { return *car->getComponent<RouteMover>(); }
  // True when all wheels turn, so a false result tells that at least one has stopped.
  static bool wheelsTurn(SceneObject* car) {
    auto wheels = car->findChild("Tyres")->children();
    return std::all_of(wheels.begin(), wheels.end(),
                       [](auto* w) { return w->template getComponent<rotateTyres>()->isRotate; });
  }
  void frames(int n, float dt = 1.0f / 60) {
    for (int i = 0; i < n; ++i) engine.frame(dt);
  }
  int count(const std::string& line) const {
    return static_cast<int>(std::count(logs.begin(), logs.end(), line));
  }
  int countPrefix(const std::string& prefix) const {
    // rfind with position 0 tries the start of the line alone, so the prefix is not found further
    // in.
    return static_cast<int>(
        std::count_if(logs.begin(), logs.end(), [&](auto& l) { return l.rfind(prefix, 0) == 0; }));
  }
};

TEST_F(TrafficTest, TheBusInTheVolumeStopsTheCarAndItsWheelsUntilItLeaves) {
  auto* car = routeCar();
  car->getComponent<DetectPlayerAhead>()->setEnabled(false);  // the volume alone
  frames(1);
  Vec3 at = car->position();
  // The bus is 11 m long, so with its middle 4 m ahead it spans -1.5 to 9.5 m from the car and
  // overlaps the volume.
  bus->setPosition(at + Vec3(0, 0, 4));
  frames(30);
  EXPECT_FALSE(mover(car).moving());
  EXPECT_FALSE(wheelsTurn(car));
  EXPECT_EQ(count("traffic car : trigger with : Player"), 1);
  Vec3 held = car->position();
  bus->setPosition({0, 0, -500});
  frames(30);
  EXPECT_TRUE(mover(car).moving());
  EXPECT_TRUE(wheelsTurn(car));
  // Half a second at 10 m/s would be 5 m; the low limit asks only that the car has set off again.
  EXPECT_GT(car->position().z, held.z + 0.2f);
  // The same line is written on entering and on leaving, hence two for one visit.
  EXPECT_EQ(count("traffic car : trigger with : Player"), 2);
}

TEST_F(TrafficTest, AnotherCarInTheVolumeOnlyWritesTheLog) {
  auto* car = routeCar();
  // This car spans 3.75 to 8.25 m, which reaches into the volume ending at 7.25 m but leaves the
  // bodies themselves apart.
  auto* other = solid("Other", {0, 0, 6}, {1.8f, 1.4f, 4.5f});
  other->setTag("trafic");
  frames(2);
  EXPECT_TRUE(mover(car).moving());
  EXPECT_EQ(count("traffic car : trigger with : trafic"), 1);
}

// The bus standing 5 m ahead holds the car at 0 on every frame (not every other one); 11 m ahead
// is out of the rays' reach.
TEST_F(TrafficTest, TheBusAheadHoldsTheCarWhileTheRaysMeetIt) {
  auto* car = routeCar();
  car->findChild("Volume")->setActive(false);  // the rays alone
  frames(1);
  const float front = car->position().z + 2.4f;
  bus->setPosition({0, 0, front + 11 + 5.5f});
  frames(20);
  EXPECT_EQ(mover(car).speed, 10) << "11 m ahead: no effect";
  Vec3 stopAt = car->position();
  bus->setPosition({0, 0, front + 5 + 5.5f + (car->position().z - stopAt.z)});
  bus->setPosition({0, 0, car->position().z + 2.4f + 5 + 5.5f});
  for (int i = 0; i < 20; ++i) {
    frames(1);
    EXPECT_EQ(mover(car).speed, 0) << "frame " << i;
  }
  SceneObject* wheel = car->findChild("Tyres")->child(0);
  Quat still = wheel->localRotation();
  frames(5);
  EXPECT_EQ(wheel->localRotation(), still) << "a held car's wheels stand still";
  EXPECT_EQ(countPrefix("speeeeed : "), 0);
  bus->setPosition({0, 0, -500});
  frames(2);
  EXPECT_EQ(mover(car).speed, 10);
  EXPECT_EQ(countPrefix("speeeeed : "), 1);
}

// A bus turning through a junction box, its body across the car's lane beyond the rays' reach,
// holds the car at the box's edge (it would drive in under the bus's nose, and each would wait for
// the other); a bus beside the lane, in line with it beyond the rays, or one that has cleared it,
// holds nobody.
TEST_F(TrafficTest, TheBusAcrossTheLaneAheadHoldsTheCarShortOfIt) {
  auto* car = routeCar();
  car->findChild("Volume")->setActive(false);
  frames(1);
  const float front = car->position().z + 2.4f;
  struct Case {
    const char* what;
    Vec3 offset;  // of the bus's centre from the car's front
    float heading;
    bool holds;
  };
  const Case cases[] = {
      {"across the lane 14 m ahead", {0, 0, 14}, 90, true},
      {"slanted over the lane 12 m ahead", {3, 0, 12}, 45, true},
      {"in the next lane, side by side", {-3.75f, 0, 2}, 180, false},
      {"in the lane facing the car 14 m ahead, beyond the rays", {0, 0, 14 + 5.5f}, 180, false},
      {"across a lane 4 m to the side", {-9.5f, 0, 10}, 90, false},
  };
  for (const Case& c : cases) {
    bus->setPosition(Vec3(0, 0, -500));
    frames(2);
    ASSERT_EQ(mover(car).speed, 10) << c.what;
    Vec3 at{car->position().x, 0, car->position().z + 2.4f};
    bus->setPosition(at + c.offset);
    bus->setRotation(eulerDegrees({0, c.heading, 0}));
    frames(2);
    EXPECT_EQ(mover(car).speed == 0, c.holds) << c.what;
  }
  bus->setPosition(Vec3(0, 0, front - 100));
  frames(2);
  EXPECT_EQ(mover(car).speed, 10) << "the bus has gone";
}

// A bay's parking check holds the car at 0; the rays neither undo that when they meet something
// else nor when the bus they saw goes.
TEST_F(TrafficTest, TheRaysNeverUndoAHoldMadeElsewhere) {
  auto* car = routeCar();
  car->findChild("Volume")->setActive(false);
  frames(1);
  auto* vehicle = engine.createObject("ParkingVehicle")->addComponent<checkparking>();
  // Called directly in place of a physics contact, so the hold comes from the parking check with
  // no bay in the scene.
  vehicle->onTriggerEnter(*car);
  EXPECT_EQ(mover(car).speed, 0);
  // The wall's near face is 6.5 m from the car's middle and so 4.1 m from the rays' start, closer
  // than the 5 m at which the bus was seen in the test above.
  auto* wall = solid("Wall", car->position() + Vec3(0, 0, 7), {4, 2, 1});
  frames(5);
  EXPECT_EQ(mover(car).speed, 0) << "something else ahead";
  wall->setActive(false);
  // The near end of the bus is 4.5 m from the car's middle, about 2 m from the rays' start, so
  // they see it before it leaves again.
  bus->setPosition(car->position() + Vec3(0, 0, 10));
  frames(3);
  bus->setPosition({0, 0, -500});
  frames(3);
  EXPECT_EQ(mover(car).speed, 0) << "the bus came and went";
  vehicle->onTriggerExit(*car);
  EXPECT_EQ(mover(car).speed, 10) << "the parking check lets it go at its former speed";
}

TEST_F(TrafficTest, WheelsAndSpinnersTurnWithScaledTimeAtTheSameRateForAnyFrameRate) {
  auto* wheel = engine.createObject("Wheel");
  wheel->addComponent<rotateTyres>();
  auto* coin = engine.createObject("Coin");
  coin->addComponent<RotateCoin>()->rotationvalue = 2;
  frames(1);
  // Degrees turned about the given local axis.
  auto angle = [](SceneObject* o, int axis) {
    Quat q = o->localRotation();
    float deg = glm::degrees(glm::angle(q));
    // A rotation close to zero has no meaningful axis, so it counts as 0. Otherwise the axis
    // component gives the sign and drops to 0 when the turn is about another axis.
    return deg < 1e-3f ? 0.0f : deg * glm::axis(q)[axis];
  };
  // Both are set back to no rotation before a measured frame, so the angle read afterwards is that
  // frame's turn alone.
  wheel->setLocalRotation(Quat(1, 0, 0, 0));
  coin->setLocalRotation(Quat(1, 0, 0, 0));
  frames(1);
  EXPECT_NEAR(angle(wheel, 0), 50, 0.5f) << "50 degrees a frame at 60 frames a second";
  EXPECT_NEAR(angle(coin, 2), 2, 0.05f);
  wheel->setLocalRotation(Quat(1, 0, 0, 0));
  frames(1, 1.0f / 30);
  EXPECT_NEAR(angle(wheel, 0), 100, 0.5f) << "a 30 fps frame turns twice as far";
  Time::setTimeScale(0);
  wheel->setLocalRotation(Quat(1, 0, 0, 0));
  coin->setLocalRotation(Quat(1, 0, 0, 0));
  frames(10);
  EXPECT_NEAR(angle(wheel, 0), 0, 1e-3f) << "paused";
  EXPECT_NEAR(angle(coin, 2), 0, 1e-3f);
  Time::setTimeScale(2);
  // The coin needs no reset here, since the paused frames left it unturned.
  frames(1);
  EXPECT_NEAR(angle(coin, 2), 4, 0.05f) << "twice as fast at time scale 2";
}

// Only the picture shows a wheel's turn: while nothing is drawn (a headless run) the wheels are
// left as they stand; a window's cameras see them turn.
TEST_F(TrafficTest, WheelsTurnOnlyWhereSomethingDrawsThem) {
  AnimationSystem anim(engine);
  for (auto drawing : {AnimationSystem::Drawing::None, AnimationSystem::Drawing::Cameras}) {
    anim.setDrawing(drawing);
    auto* wheel = engine.createObject("Wheel");
    wheel->addComponent<rotateTyres>();
    frames(3);
    bool turned = std::abs(wheel->localRotation().w) < 0.99f;
    EXPECT_EQ(turned, drawing != AnimationSystem::Drawing::None);
  }
}

// A kit car with the five kit components, a horn and its activation volume.
struct KitCar {
  SceneObject* car;
  // A sound source apart from the motor's, to show that the two are switched by different rules.
  SceneObject* horn;
  SceneObject* motor;
  TrafficControler* control;
};

KitCar kitCar(TrafficTest& t) {
  auto* car = t.engine.createObject("KitCar");
  auto* body = car->addComponent<RigidBody>();
  // The scene has no ground and this body is not kinematic, so gravity would carry the car out of
  // its place.
  body->useGravity = false;
  car->addComponent<BoxCollider>()->size = {1.8f, 1.4f, 4.5f};
  car->addComponent<CarController>();
  car->addComponent<CarAIDriver>();
  car->addComponent<WaypointProgressTracker>();
  auto* motor = t.child(car, "Motor", Vec3(0));
  motor->addComponent<AudioSource>();
  car->addComponent<CarMotorSound>()->source = motor;
  car->addComponent<CarSelfRighting>();
  auto* horn = t.child(car, "Horn", Vec3(0));
  horn->addComponent<AudioSource>();
  auto* volume = t.child(car, "Activation", Vec3(0));
  auto* box = volume->addComponent<BoxCollider>();
  box->isTrigger = true;
  box->size = {30, 4, 30};
  return {car, horn, motor, car->addComponent<TrafficControler>()};
}

// The motor sound is left out because the sound setting can keep it off in a car that is awake. A
// false result means that at least one part is off, so the sleep test also looks at parts one by
// one.
bool kitOn(SceneObject* car) {
  return car->getComponent<CarController>()->enabled() && car->getComponent<CarAIDriver>()->enabled() &&
         car->getComponent<WaypointProgressTracker>()->enabled() &&
         car->getComponent<CarSelfRighting>()->enabled() && !car->getComponent<RigidBody>()->isKinematic;
}

TEST_F(TrafficTest, AKitCarTheBusNeverApproachesSleepsFromTwoSecondsOn) {
  KitCar k = kitCar(*this);
  frames(60);
  EXPECT_TRUE(kitOn(k.car)) << "the first seconds run as set up";
  // 60 + 70 frames make about 2.2 s, just past the two seconds after which an unvisited car goes
  // to sleep.
  frames(70);
  EXPECT_FALSE(k.control->awake());
  EXPECT_TRUE(k.car->getComponent<RigidBody>()->isKinematic);
  EXPECT_FALSE(k.car->getComponent<CarController>()->enabled());
  EXPECT_FALSE(k.car->getComponent<CarMotorSound>()->enabled());
  EXPECT_FALSE(k.horn->getComponent<AudioSource>()->enabled());
  bus->setPosition(Vec3(0));
  frames(2);
  EXPECT_TRUE(kitOn(k.car));
  EXPECT_TRUE(k.car->getComponent<CarMotorSound>()->enabled());
  EXPECT_TRUE(k.horn->getComponent<AudioSource>()->enabled());
  bus->setPosition({0, 0, -500});
  // Once the bus has been and gone, the car sleeps within two frames and does not wait another two
  // seconds.
  frames(2);
  EXPECT_FALSE(kitOn(k.car));
}

TEST_F(TrafficTest, AKitCarTheBusReachedEarlyIsNotPutToSleepUnderIt) {
  KitCar k = kitCar(*this);
  bus->setPosition(Vec3(0));
  // 2.5 s, so the moment for falling asleep passes while the bus is inside the volume.
  frames(150);
  EXPECT_TRUE(k.control->awake());
  EXPECT_TRUE(kitOn(k.car));
}

TEST_F(TrafficTest, WithSoundsOffAWokenKitCarKeepsItsMotorQuietButNotItsOtherSources) {
  // For this key the value 1 means that sounds are off.
  Prefs::setInt(Keys::sounds, 1);
  KitCar k = kitCar(*this);
  // Long enough for the car to fall asleep first, so that the bus really wakes it.
  frames(150);
  bus->setPosition(Vec3(0));
  frames(2);
  EXPECT_TRUE(kitOn(k.car));
  EXPECT_FALSE(k.car->getComponent<CarMotorSound>()->enabled());
  EXPECT_TRUE(k.horn->getComponent<AudioSource>()->enabled());
}

TEST_F(TrafficTest, ADamageableCarBurnsOnTheFifthEntryOfTheBus) {
  auto* car = solid("Enemy", Vec3(0), {2, 2, 4});
  auto* volume = child(car, "Volume", Vec3(0));
  auto* box = volume->addComponent<BoxCollider>();
  box->isTrigger = true;
  box->size = {6, 3, 8};
  auto* fire = child(car, "Fire", Vec3(0));
  fire->setActive(false);
  auto* enemy = car->addComponent<EnemyCars>();
  for (int entry = 1; entry <= 5; ++entry) {
    bus->setPosition(Vec3(0));
    // Two frames on either side let the physics notice the entry and then the exit; without the
    // exit the next visit would not be a new entry.
    frames(2);
    bus->setPosition({0, 0, -500});
    frames(2);
    // Each entry costs one point: 4 are left after the first and 0 after the fifth, when the fire
    // comes on.
    EXPECT_EQ(enemy->EnemyHealth, 5 - entry);
    EXPECT_EQ(fire->activeSelf(), entry == 5) << "after entry " << entry;
  }
}

// A checkpost across the car's road 60 m ahead: the arm rises as the car comes into its volume,
// the car waits short of it while it does, drives through, and the arm drops behind it.
TEST_F(TrafficTest, ACheckpostArmRisesForARouteCarThatWaitsForItAndDropsBehindIt) {
  auto* post = engine.createObject("checkpost1");
  post->setTag("checkpost");
  post->setPosition({0, 2, 60});
  auto* box = post->addComponent<BoxCollider>();
  box->isTrigger = true;
  // The volume reaches 15 m to either side of the arm, from z 45 to 75.
  box->size = {10, 4, 30};
  child(post, "Barrier", {-5, -1, 0});
  auto* stop = child(post, "TrafficStop", {0, -2, 0});
  stop->setRotation(eulerDegrees({0, 90, 0}));
  stop->addComponent<TrafficObstacle>()->length = 10;
  auto* gate = post->addComponent<CheckpostGate>();
  auto* car = routeCar();
  // With the volume and the rays off, the obstacle at the arm is what can hold the car.
  car->findChild("Volume")->setActive(false);
  car->getComponent<DetectPlayerAhead>()->setEnabled(false);
  // The car's front has about 43 m to go to the volume, some 4.3 s at 10 m/s; the limit of 10 s
  // ends the loop if the arm does not rise.
  for (int f = 0; f < 600 && !gate->open(); ++f) frames(1);
  ASSERT_TRUE(gate->open()) << "the arm rose as the car came";
  frames(84);  // 1.4 s: the arm is nearly up; unheld, the car's bonnet would be under it by now
  // The front was near z 45 when the arm began to rise, and 1.4 s at 10 m/s would have taken it to
  // about 59. The limit of 56 is 4 m short of the arm.
  EXPECT_LT(car->position().z + 2.25f, 56) << "waits short of the arm while it rises";
  // At z 80 the car's rear is at 77.75, clear of the volume, so the arm is free to drop.
  for (int f = 0; f < 600 && car->position().z < 80; ++f) frames(1);
  EXPECT_GT(car->position().z, 80) << "through once it is up";
  frames(2);
  EXPECT_FALSE(gate->open()) << "dropped behind it";
  EXPECT_TRUE(stop->getComponent<TrafficObstacle>()->enabled());
}

// A light group with its red lamp on and the stop-line trigger 20 m ahead of the bus.
TEST_F(TrafficTest, TheSignalProbeSaysRukJaoOncePerRedSignal) {
  bus->setPosition(Vec3(0));
  auto* probe = bus->addComponent<checkSignalForPlayer>();
  // The stop line is 20 m away, inside the first distance and beyond the second. From z 10 it is
  // 10 m away and inside both.
  probe->distance = 25;
  probe->distance1 = 12;
  auto* group = engine.createObject("Group");
  child(group, "Red", Vec3(0));
  child(group, "Yellow", Vec3(0))->setActive(false);
  child(group, "Green", Vec3(0))->setActive(false);
  auto* stop = child(group, "StopLine", {0, 1, 20});
  stop->setTag("sigstop");
  auto* box = stop->addComponent<BoxCollider>();
  box->isTrigger = true;
  box->size = {3, 2, 2};
  frames(10);
  EXPECT_EQ(count("stop now"), 1);
  EXPECT_EQ(count("ruk jao"), 1);
  EXPECT_EQ(count("gameover"), 0) << "the second ray is shorter";
  bus->setPosition({0, 0, 10});
  frames(10);
  EXPECT_EQ(count("ruk jao"), 1) << "nothing more about the same signal";
  EXPECT_EQ(count("gameover"), 1);
  // One frame with nothing ahead makes the probe forget the signal, so the next approach is
  // reported as a new one.
  bus->setPosition({0, 0, -100});
  frames(1);
  // Child 0 is the red lamp, as it was created first. With it off, the new approach writes the
  // other line and not a second "ruk jao".
  group->child(0)->setActive(false);
  bus->setPosition(Vec3(0));
  frames(2);
  EXPECT_EQ(count("ruk jao"), 1);
  EXPECT_EQ(count("gooooooooo"), 1) << "reported again after a frame of nothing ahead";
}

// Nothing ahead for a minute is one line per ray, not two a frame (megabytes of log an hour).
TEST_F(TrafficTest, TheSignalProbeSaysTheRoadIsClearOncePerChange) {
  bus->setPosition(Vec3(0));
  bus->addComponent<checkSignalForPlayer>();
  frames(3600);
  EXPECT_EQ(count("chalta reh"), 2) << "each ray once";
  auto* wall = engine.createObject("Wall");
  wall->setPosition({0, 1, 8});
  wall->addComponent<BoxCollider>()->size = {3, 2, 1};
  frames(5);
  wall->setActive(false);
  frames(60);
  EXPECT_EQ(count("chalta reh"), 4) << "said again once the road ahead is clear again";
}

}  // namespace
}  // namespace gs::test
