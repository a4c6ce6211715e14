#pragma once
// A 12 t, 11 m bus on a flat static ground, built in code, stepped with 1/60 s frames.
#include <memory>

#include "platform/physics/physics_world.h"
#include "platform/vehicle/vehicle_physics.h"

namespace gs::testing {

struct BusScene {
  Engine engine;
  PhysicsWorld world{engine};
  SceneObject* ground = nullptr;
  SceneObject* bus = nullptr;
  RigidBody* body = nullptr;
  VehiclePhysics* vehicle = nullptr;

  explicit BusScene(Vec3 start = Vec3(0, 0.3f, 0)) {
    ground = createStaticBox(engine, "Ground", Vec3(0, -0.5f, 0), Vec3(2000, 1, 2000));
    ground->setTag("Ground");
    bus = engine.createObject("Bus");
    bus->setPosition(start);
    engine.beginBatch();
    body = bus->addComponent<RigidBody>();
    body->mass = 12000;
    body->centerOfMass = Vec3(0, 1.2f, 0);
    auto* box = bus->addComponent<BoxCollider>();
    box->size = Vec3(2.5f, 3, 11);
    box->center = Vec3(0, 1.9f, 0);
    vehicle = bus->addComponent<VehiclePhysics>();
    engine.endBatch();
  }
  void run(float seconds) {
    for (int i = 0, n = static_cast<int>(seconds * 60); i < n; ++i) engine.frame(1 / 60.0f);
  }
  // Runs until pred() holds or the time runs out; returns the seconds taken (or -1).
  template <typename Pred>
  float runUntil(float maxSeconds, Pred pred) {
    for (int i = 0, n = static_cast<int>(maxSeconds * 60); i < n; ++i) {
      engine.frame(1 / 60.0f);
      if (pred()) return (i + 1) / 60.0f;
    }
    return -1;
  }
  float kmh() const { return vehicle->forwardSpeed() * 3.6f; }
  float uprightness() const { return glm::dot(bus->up(), kUp); }
};

}  // namespace gs::testing
