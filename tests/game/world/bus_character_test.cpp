// Each bus of the garage drives as its data says: built by the bus builder from the real content
// and driven on flat ground.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "game/content/GameContent.h"
#include "game/mission/BusWorking.h"
#include "game/play/VehicleInputBridge.h"
#include "game/world/BusBuilder.h"
#include "game/world/TownBuilderColliders.h"
#include "game/world/TownBuilderParts.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/prefs/prefs.h"
#include "platform/vehicle/vehicle_impacts.h"
#include "platform/vehicle/vehicle_physics.h"
#include "platform/vehicle/vehicle_sound.h"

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
enum class Obstacle { tree, kerb };

struct Knock {
  float biggestStepDrop = 0, totalDrop = 0;  // km/h
  float headingChange = 0;                   // degrees
  int knocks = 0;
  bool heard = false;
};

Knock strike(Obstacle what) {
  BusOnFlat s(content().buses.buses[2]);
  Vec3 at = s.bus->position();
  TownData town;
  if (what == Obstacle::tree) town.trees.push_back({"oak", {at.x + 0.8f, at.z + 130}, 9});
  if (what == Obstacle::kerb) {
    Road r;
    r.points = {{at.x + 5.9f, at.z - 300}, {at.x + 5.9f, at.z + 300}};  // its left kerb 1 m right of the bus
    town.roads.push_back(r);
  }
  townbuild::buildStreetColliders(s.engine, town);
  if (!s.reach(50)) return {};
  // Into the kerb at a slant, straight on at the others.
  if (what == Obstacle::kerb) s.vehicle->steerInput = 0.6f;
  s.vehicle->throttleInput = 0.2f;
  auto* impacts = s.bus->getComponent<VehicleImpacts>();
  auto* knocks = s.bus->findChild("Knocks")->getComponent<AudioSource>();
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
  const std::pair<Obstacle, const char*> cases[] = {{Obstacle::tree, "tree"}, {Obstacle::kerb, "kerb"}};
  for (auto [what, name] : cases) {
    SCOPED_TRACE(name);
    Knock k = strike(what);
    EXPECT_GE(k.knocks, 1);
    EXPECT_TRUE(k.heard) << "an impact sound plays";
    EXPECT_GT(k.headingChange, 0.5f) << "degrees";
    if (what == Obstacle::kerb) continue;  // the wheels ride up it: a jolt, no loss of way
    EXPECT_GT(k.totalDrop, 2.0f) << "km/h lost";
    EXPECT_LT(k.biggestStepDrop, 0.6f * k.totalDrop) << "spread over frames, not one";
  }
}

TEST(BusSounds, StoppingOnTheFootBrakeLetsTheAirOutOnce) {
  Prefs::useMemory();
  BusOnFlat s(content().buses.buses[1]);
  auto* sound = s.bus->getComponent<VehicleSound>();
  auto* fx = s.bus->findChild("Knocks")->getComponent<AudioSource>();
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

}  // namespace
}  // namespace gs::test
