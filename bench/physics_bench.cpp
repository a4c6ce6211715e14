// One physics step (1/50 s) of the bus on a 2 km ground, alone and among traffic cars. The cars
// are either raycast vehicles driving in circles (the worst case, all simulated) or kinematic
// boxes moved along their lanes (how route cars run).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/physics/physics_world.h"
#include "platform/vehicle/vehicle_physics.h"

namespace gs {
namespace {

struct Traffic {
  Engine engine;
  // Built from engine, so it must be declared after it; it is also destroyed first, while the
  // engine still exists.
  PhysicsWorld world{engine};
  std::vector<SceneObject*> lanes;

  SceneObject* vehicle(const std::string& name, Vec3 at, float mass, Vec3 size, float wheelbase) {
    SceneObject* o = engine.createObject(name);
    o->setPosition(at);
    engine.beginBatch();
    auto* rb = o->addComponent<RigidBody>();
    rb->mass = mass;
    rb->centerOfMass = Vec3(0, size.y * 0.4f, 0);
    auto* box = o->addComponent<BoxCollider>();
    box->size = size;
    // The box's underside sits 0.4 above the object's origin, leaving room for the wheels. The
    // bus, 3 high, gets its centre at 1.9 and spans 0.4 to 3.4, with its centre of mass lower, at
    // 1.2.
    box->center = Vec3(0, size.y / 2 + 0.4f, 0);
    auto* v = o->addComponent<VehiclePhysics>();
    v->wheelbase = wheelbase;
    v->track = size.x * 0.85f;
    // Set once and never changed, so the vehicle keeps turning without anything driving it during
    // the steps.
    v->throttleInput = 0.3f;
    v->steerInput = 0.3f;
    engine.endBatch();
    return o;
  }

  Traffic(int cars, bool simulated) {
    // The box is 1 thick and centred at -0.5, which puts its top at height 0.
    SceneObject* ground = createStaticBox(engine, "Ground", Vec3(0, -0.5f, 0), Vec3(2000, 1, 2000));
    ground->setTag("Ground");
    vehicle("Bus", Vec3(0, 0.3f, 0), 12000, Vec3(2.5f, 3, 11), 6);
    for (int i = 0; i < cars; ++i) {
      // Rows of 30, 40 apart both ways: car 31 stands at x -560, z 80. The first row is at z 40,
      // clear of the bus at the origin.
      Vec3 at(-600 + 40.0f * (i % 30), 0.3f, 40 + 40.0f * (i / 30));
      if (simulated) {
        // These cars stay out of lanes, so step() leaves their movement to the simulation.
        vehicle("Car", at, 1200, Vec3(1.8f, 1.4f, 4.2f), 2.6f);
        continue;
      }
      SceneObject* car = createStaticBox(engine, "Car", at + Vec3(0, 0.7f, 0), Vec3(1.8f, 1.4f, 4.2f));
      // A kinematic body goes where step() puts it; forces and collisions do not push it.
      car->addComponent<RigidBody>()->isKinematic = true;
      lanes.push_back(car);
    }
    // 100 steps are 2 s at 1/50 s, so the drop from the starting height is over before timing.
    // Kinematic cars have moved 20 along x by then.
    for (int i = 0; i < 100; ++i) step();  // settle
  }
  void step() {
    const float dt = engine.clock().fixedDeltaTime;
    // Lane cars move before the simulation so that this step sees their new places: 10 per second
    // is 0.2 in a 1/50 s step.
    for (auto* car : lanes) car->translate(Vec3(10 * dt, 0, 0));
    world.simulate(dt);
    world.afterStep();
  }
};

void stepTraffic(benchmark::State& state, bool simulated) {
  // Building and settling happen here, outside the timed loop.
  Traffic t(static_cast<int>(state.range(0)), simulated);
  for (auto _ : state) t.step();
  state.counters["bodies"] = static_cast<double>(t.world.bodyCount());
}

void BM_PhysicsStepBusAndVehicleCars(benchmark::State& state) { stepTraffic(state, true); }
void BM_PhysicsStepBusAndKinematicCars(benchmark::State& state) { stepTraffic(state, false); }

BENCHMARK(BM_PhysicsStepBusAndVehicleCars)->Arg(0)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);
// No row for 0 cars: without cars both kinds build the same scene, already measured above.
BENCHMARK(BM_PhysicsStepBusAndKinematicCars)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace gs
