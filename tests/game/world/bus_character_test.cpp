// Each bus of the garage drives as its data says: built by the bus builder from the real content
// and driven on flat ground.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "game/camera/CameraController.h"
#include "game/content/GameContent.h"
#include "game/mission/BusWorking.h"
#include "game/play/VehicleInputBridge.h"
#include "game/state/MixLevels.h"
#include "game/world/BusBuilder.h"
#include "game/world/TownBuilderColliders.h"
#include "game/world/TownBuilderParts.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/movers/route_mover.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/prefs/prefs.h"
#include "platform/vehicle/vehicle_impacts.h"
#include "platform/vehicle/vehicle_physics.h"
#include "platform/vehicle/vehicle_sound.h"
#include "tests/street_obstacles.h"

namespace gs::test {
namespace {

struct BusOnFlat {
  Engine engine;
  PhysicsWorld world{engine};
  AudioSystem audio{engine, true, std::string(GS_CONTENT_DIR) + "/sounds.json"};
  SceneObject* bus = nullptr;
  VehiclePhysics* vehicle = nullptr;
  explicit BusOnFlat(const BusData& data) {
    townbuild::defineAnimations();
    createStaticBox(engine, "Ground", Vec3(0, -0.5f, 0), Vec3(3000, 1, 3000))->setTag("Ground");
    engine.beginBatch();
    bus = buildBus(engine, nullptr, data, {});
    bus->setPosition(Vec3(0, 0.3f, -1200));
    bus->setActive(true);
    engine.endBatch();
    vehicle = bus->getComponent<VehiclePhysics>();
    // The pedals are the test's: no input bridge or mission in between.
    bus->getComponent<VehicleInputBridge>()->setEnabled(false);
    bus->getComponent<BusWorking>()->setEnabled(false);
    vehicle->paused = false;
    run(2);
  }
  void run(float seconds) {
    for (int i = 0, n = static_cast<int>(seconds * 60); i < n; ++i) engine.frame(1 / 60.0f);
  }
  float kmh() const { return vehicle->forwardSpeed() * 3.6f; }
  bool reach(float target) {
    vehicle->throttleInput = 1;
    for (int i = 0; i < 60 * 60 && kmh() < target; ++i) engine.frame(1 / 60.0f);
    vehicle->throttleInput = 0;
    return kmh() >= target;
  }
  // Metres from a full foot brake at 50 km/h to a stop.
  float brakingDistance() {
    if (!reach(50)) return -1;
    vehicle->brakeInput = 1;
    Vec3 from = bus->position();
    for (int i = 0; i < 60 * 20 && vehicle->forwardSpeed() > 0.05f; ++i) engine.frame(1 / 60.0f);
    vehicle->brakeInput = 0;
    return glm::length(bus->position() - from);
  }
  // Largest body lean in degrees at full lock from 40 km/h.
  float rollAtFullLock() {
    if (!reach(40)) return -1;
    vehicle->throttleInput = 0.3f;
    vehicle->steerInput = 1;
    float most = 0;
    for (int i = 0; i < 60 * 3; ++i) {
      engine.frame(1 / 60.0f);
      Vec3 right = bus->right();
      most = std::max(most, std::abs(glm::degrees(std::asin(std::clamp(right.y, -1.0f, 1.0f)))));
    }
    return most;
  }
};

const GameContent& content() {
  static GameContent c = loadValidContent(GS_CONTENT_DIR);
  return c;
}

TEST(BusCharacter, EachBusStopsFrom50InItsOwnDistanceAndLeansInAHardTurn) {
  Prefs::useMemory();
  std::vector<float> distances;
  for (const BusData& b : content().buses.buses) {
    SCOPED_TRACE(b.id);
    BusOnFlat braking(b);
    float d = braking.brakingDistance();
    EXPECT_GE(d, 13.0f);
    EXPECT_LE(d, 18.0f);
    for (float other : distances) EXPECT_GT(std::abs(d - other), 0.3f) << "each bus brakes its own way";
    distances.push_back(d);
    BusOnFlat turning(b);
    float roll = turning.rollAtFullLock();
    EXPECT_GE(roll, 3.0f);
    EXPECT_LE(roll, 8.0f);
    EXPECT_GT(glm::dot(turning.bus->up(), kUp), 0.8f) << "on its wheels";
  }
}

// What the bus runs into, in a street of its own along +z.
enum class Obstacle { tree, kerb, routeCar };

struct Knock {
  float biggestStepDrop = 0, totalDrop = 0;  // km/h
  float headingChange = 0;                   // degrees
  int knocks = 0;
  bool heard = false;
};

Knock strike(Obstacle what) {
  BusOnFlat s(content().buses.buses[2]);
  if (what == Obstacle::tree) treeAhead(s.engine, *s.bus, 130);
  if (what == Obstacle::kerb) kerbOnTheRight(s.engine, *s.bus);
  if (what == Obstacle::routeCar)
    routeCarAhead(s.engine, *s.bus, 130, 0)->changeSpeed(0);  // waiting at a queue's end
  if (!s.reach(50)) return {};
  // Into the kerb at a slant, straight on at the others.
  if (what == Obstacle::kerb) s.vehicle->steerInput = 0.6f;
  s.vehicle->throttleInput = 0.2f;
  auto* impacts = s.bus->getComponent<VehicleImpacts>();
  auto* knocks = s.bus->findChild("Audio/Knocks")->getComponent<AudioSource>();
  Knock k;
  float last = s.kmh(), top = last, low = last;
  float heading0 = 0;
  int hitFrame = -1;
  const int before = impacts->knocks();
  for (int i = 0; i < 60 * 8; ++i) {
    s.engine.frame(1 / 60.0f);
    float now = s.kmh();
    if (hitFrame < 0 && impacts->knocks() > before) {
      hitFrame = i;
      heading0 = glm::degrees(std::atan2(s.bus->forward().x, s.bus->forward().z));
      k.heard = knocks->isPlaying();
      if (what == Obstacle::kerb) s.vehicle->steerInput = 0;
    }
    if (hitFrame >= 0 && i - hitFrame < 60) {
      k.biggestStepDrop = std::max(k.biggestStepDrop, last - now);
      low = std::min(low, now);
      float heading = glm::degrees(std::atan2(s.bus->forward().x, s.bus->forward().z));
      k.headingChange = std::max(k.headingChange, std::abs(heading - heading0));
    }
    if (hitFrame < 0) top = now;
    last = now;
  }
  k.totalDrop = top - low;
  k.knocks = impacts->knocks() - before;
  return k;
}

TEST(BusContacts, ATreeAndAKerbEachKnockTheBusAndAreHeard) {
  Prefs::useMemory();
  const std::pair<Obstacle, const char*> cases[] = {
      {Obstacle::tree, "tree"}, {Obstacle::kerb, "kerb"}, {Obstacle::routeCar, "a route car's tail"}};
  for (auto [what, name] : cases) {
    SCOPED_TRACE(name);
    Knock k = strike(what);
    EXPECT_GE(k.knocks, 1);
    EXPECT_TRUE(k.heard) << "an impact sound plays";
    EXPECT_GT(k.headingChange, 0.5f) << "degrees";
    // The wheels ride up a kerb, but the step costs them some way.
    EXPECT_GT(k.totalDrop, what == Obstacle::kerb ? 1.0f : 2.0f) << "km/h lost";
    EXPECT_LT(k.biggestStepDrop, 0.6f * k.totalDrop) << "spread over frames, not one";
  }
}

// The walls, gates, fences and hedges that close the plots are solid: a bus driven at one stops at it, with
// the knock heard, instead of driving on through it.
TEST(BusContacts, APlotEdgeAcrossTheStreetStopsTheBus) {
  Prefs::useMemory();
  constexpr float kAhead = 130;
  for (const char* kind : {"wall", "gate", "fence", "hedge"}) {
    SCOPED_TRACE(kind);
    BusOnFlat s(content().buses.buses[2]);
    const Vec3 start = s.bus->position(), fwd = s.bus->forward();
    plotEdgeAcross(s.engine, *s.bus, kAhead, kind);
    ASSERT_TRUE(s.reach(50));
    s.vehicle->throttleInput = 0.3f;
    auto* impacts = s.bus->getComponent<VehicleImpacts>();
    auto* knocks = s.bus->findChild("Audio/Knocks")->getComponent<AudioSource>();
    const int before = impacts->knocks();
    bool heard = false;
    float farthest = 0;  // metres the bus's centre went along its line
    for (int i = 0; i < 60 * 6; ++i) {
      s.engine.frame(1 / 60.0f);
      heard = heard || (impacts->knocks() > before && knocks->isPlaying());
      farthest = std::max(farthest, glm::dot(s.bus->position() - start, fwd));
    }
    EXPECT_LT(farthest, kAhead) << "the bus's middle stays short of the " << kind;
    EXPECT_GE(impacts->knocks() - before, 1);
    EXPECT_TRUE(heard) << "the knock is heard";
  }
}

// A bus that runs into a route car's tail and keeps its foot on the accelerator does not hold the
// car there: the car drives off, and the bus is free again.
TEST(BusContacts, ABusPressedIntoARouteCarsTailDoesNotHoldIt) {
  Prefs::useMemory();
  BusOnFlat s(content().buses.buses[2]);
  s.bus->setTag("Player");
  RouteMover* car = routeCarAhead(s.engine, *s.bus, 60, 12, 0);
  s.vehicle->throttleInput = 0.6f;
  int touching = 0;
  float slowest = 1e9f;  // m/s, while the bus touches the car
  for (int i = 0; i < 60 * 25; ++i) {
    s.engine.frame(1 / 60.0f);
    if (glm::length(car->object().position() - s.bus->position()) > 8.0f) continue;
    ++touching;
    slowest = std::min(slowest, car->currentSpeed());
  }
  EXPECT_GT(touching, 60) << "frames the bus pressed on the car's tail";
  EXPECT_GT(slowest, 3.0f) << "the car never stops for a bus behind it";
  EXPECT_GT(s.kmh(), 5.0f) << "the bus goes on behind it";
}

TEST(BusSounds, StoppingOnTheFootBrakeLetsTheAirOutOnce) {
  Prefs::useMemory();
  BusOnFlat s(content().buses.buses[1]);
  auto* sound = s.bus->getComponent<VehicleSound>();
  auto* fx = s.bus->findChild("Audio/Knocks")->getComponent<AudioSource>();
  s.run(1);
  EXPECT_EQ(sound->brakeReleases(), 0) << "standing at the start is no stop";
  ASSERT_TRUE(s.reach(40));
  s.vehicle->brakeInput = 1;
  bool heard = false;
  for (int i = 0; i < 60 * 6; ++i) {
    s.engine.frame(1 / 60.0f);
    if (sound->brakeReleases() == 1 && !heard) heard = fx->isPlaying();
  }
  EXPECT_EQ(sound->brakeReleases(), 1) << "once per stop, however long the brake is held";
  EXPECT_TRUE(heard);
}

// The harder the turn at speed, the more the tyres scrub: full lock at 45 km/h is a full squeal,
// a tight turn at walking pace a murmur at most, a straight or an easy bend silence.
TEST(BusSounds, TheTyresScrubInHardTurnsAndNotOnStraightsOrEasyBends) {
  Prefs::useMemory();
  struct Case {
    float kmh, steer;
    float least, most;  // of the tyres' level, 0..1
  };
  const Case cases[] = {{45, 0, 0, 0},     {30, 0.2f, 0, 0},       {20, 0.3f, 0, 0},
                        {15, 1, 0, 0.35f}, {30, 0.6f, 0.1f, 0.6f}, {45, 1, 0.8f, 1}};
  for (Case c : cases) {
    SCOPED_TRACE(testing::Message() << c.kmh << " km/h, steer " << c.steer);
    BusOnFlat s(content().buses.buses[0]);
    auto* sound = s.bus->getComponent<VehicleSound>();
    auto* tyres = s.bus->findChild("Audio/Tyres")->getComponent<AudioSource>();
    ASSERT_TRUE(s.reach(c.kmh));
    s.vehicle->throttleInput = 0.2f;
    s.vehicle->steerInput = c.steer;
    float most = 0, loudest = 0;
    for (int i = 0; i < 120; ++i) {
      s.engine.frame(1 / 60.0f);
      most = std::max(most, sound->tyreLevel());
      loudest = std::max(loudest, tyres->isPlaying() ? tyres->volume : 0.0f);
    }
    EXPECT_GE(most, c.least);
    EXPECT_LE(most, c.most);
    EXPECT_NEAR(loudest, most * MixLevels::tyres, 0.02f) << "played at the mix table's level";
    s.vehicle->steerInput = 0;
    s.vehicle->throttleInput = 0;
    s.run(3);
    EXPECT_FALSE(tyres->isPlaying()) << "straight again";
  }
}

// Rain drums on the roof inside a rain zone, louder from the cockpit than from the chase camera,
// and dies away once the bus is out of it.
TEST(BusSounds, RainOnTheRoofInsideARainZoneIsLouderInTheCab) {
  Prefs::useMemory();
  BusOnFlat s(content().buses.buses[1]);
  s.bus->getComponent<BusWorking>()->setEnabled(true);
  auto* cameras = s.engine.createObject("Cameras")->addComponent<CameraController>();
  cameras->campositions = s.bus->findChild("campos");
  auto* rain = s.bus->findChild("Audio/Rain")->getComponent<AudioSource>();
  Vec3 at = s.bus->position();
  townbuild::triggerBox(s.engine, nullptr, "RainZone", "rain", at + Vec3(0, 2, 200), {30, 8, 60}, 0);
  ASSERT_TRUE(s.reach(30));
  s.vehicle->throttleInput = 0.2f;
  struct Heard {
    bool playing;
    float volume;
  };
  auto listen = [&](float seconds) {
    s.run(seconds);
    return Heard{rain->isPlaying(), rain->isPlaying() ? rain->volume : 0.0f};
  };
  EXPECT_FALSE(listen(0.5f).playing) << "dry before the zone";
  for (int i = 0; i < 60 * 40 && glm::length(s.bus->position() - (at + Vec3(0, 0, 200))) > 12; ++i)
    s.engine.frame(1 / 60.0f);
  s.vehicle->throttleInput = 0, s.vehicle->brakeInput = 1;  // stands in the rain
  Heard outside = listen(1.5f);
  cameras->CamBtnClick();  // the cockpit view
  ASSERT_EQ(cameras->camnumValue(), 1);
  Heard cab = listen(0.2f);
  EXPECT_TRUE(outside.playing);
  EXPECT_NEAR(outside.volume, MixLevels::rainOutside, 0.01f);
  EXPECT_NEAR(cab.volume, MixLevels::rainOnRoof, 0.01f);
  EXPECT_GT(cab.volume, outside.volume);
  s.vehicle->brakeInput = 0, s.vehicle->throttleInput = 0.5f;  // drives out of it
  for (int i = 0; i < 60 * 15 && s.bus->position().z < at.z + 250; ++i) s.engine.frame(1 / 60.0f);
  EXPECT_FALSE(listen(1.5f).playing) << "out of the rain";
}

}  // namespace
}  // namespace gs::test
