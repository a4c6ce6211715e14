// Each bus of the garage drives as its data says: built by the bus builder from the real content
// and driven on flat ground.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "game/content/GameContent.h"
#include "game/mission/BusWorking.h"
#include "game/play/VehicleInputBridge.h"
#include "game/world/BusBuilder.h"
#include "game/world/TownBuilderParts.h"
#include "platform/physics/physics_world.h"
#include "platform/prefs/prefs.h"
#include "platform/vehicle/vehicle_physics.h"

namespace gs::test {
namespace {

struct BusOnFlat {
  Engine engine;
  PhysicsWorld world{engine};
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

}  // namespace
}  // namespace gs::test
