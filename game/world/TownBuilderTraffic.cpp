// The chosen level's traffic under "Traffic": "RouteCars" drive the level's own traffic routes (the
// streets of its drive, both ways) in their right-hand lanes, "KitCars" wait in the opposite lane
// of one of the town's own loops for the bus to come by.
// A career level takes its counts from levels.json; free drive gets kFreeRouteCars and kFreeKitCars.
// The run's seed (gs::Random::stream("traffic")) decides where along their lanes the cars start,
// their bodies and paints (carart::carLook's draw) and the kit cars' spots, so two attempts at a level meet
// different traffic.
#include <algorithm>
#include <cmath>

#include "game/content/Geometry2D.h"
#include "game/content/TownTraffic.h"
#include "game/state/MixLevels.h"
#include "game/traffic/DetectPlayerAhead.h"
#include "game/traffic/TrafficCars.h"
#include "game/traffic/TrafficControler.h"
#include "game/traffic/rotateTyres.h"
#include "game/world/CarArt.h"
#include "game/world/TownBuilderColliders.h"
#include "game/world/TownBuilderParts.h"
#include "platform/audio/audio_source.h"
#include "platform/core/random.h"
#include "platform/movers/car_kit.h"
#include "platform/movers/route_mover.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/vehicle/vehicle_physics.h"

namespace townbuild {
namespace {

using carart::CarShape;
using carart::kShapes;

void addWheels(gs::Engine& engine, SceneObject* car, const CarShape& s, TrafficCars* tc) {
  auto* tyres = engine.createObject("Tyres", car);
  const char* names[4] = {"FrontLeft", "FrontRight", "RearLeft", "RearRight"};
  for (int i = 0; i < 4; ++i) {
    float x = (i % 2 ? 0.5f : -0.5f) * (s.width - 0.1f), z = (i < 2 ? 0.5f : -0.5f) * s.length * 0.62f;
    auto* w = meshChild(engine, tyres, names[i], wheelMesh(s.wheelRadius), {x, s.wheelRadius, z});
    w->addComponent<rotateTyres>();
  }
  if (tc) tc->Tyres = tyres;
}

SceneObject* rayOrigin(gs::Engine& engine, SceneObject* car, const char* name, float x, const CarShape& s) {
  auto* o = engine.createObject(name, car);
  o->setLocalPosition({x, s.wheelRadius + 0.5f, s.length * 0.5f + 0.15f});
  return o;
}

void buildRouteCar(gs::Engine& engine, SceneObject* parent, const CarPlacement& p, int n, uint32_t draw) {
  const CarShape& s = kShapes[n % std::size(kShapes)];
  auto* car = engine.createObject("Car" + std::to_string(n), parent);
  car->setTag("trafic");
  auto* body = car->addComponent<gs::RigidBody>();
  body->mass = 1200;
  body->isKinematic = true;
  body->useGravity = false;
  auto* mover = car->addComponent<gs::RouteMover>();
  mover->points = p.lane;
  mover->speed = p.speed;
  mover->startDistance = p.distance;
  mover->length = s.length;
  dressCar(engine, car, n, car->addComponent<TrafficCars>(), draw);
  // Waits while the bus stands in front of it or beside its bonnet; clear of the road surface. The
  // volume starts at the car's middle: a bus pressed into its tail or rear flank (a route car's
  // body gives a little) must not hold it there, or each would wait for the other.
  const float reach = s.length * 0.5f + 5;
  auto* volume = triggerBox(engine, car, "Volume", "Untagged", Vec3(0), {s.width + 1.4f, 1.6f, reach}, 0);
  volume->setLocalPosition({0, 1.3f, reach * 0.5f});
  volume->setLocalRotation(gs::Quat(1, 0, 0, 0));
  auto* rays = car->addComponent<DetectPlayerAhead>();
  rays->left = rayOrigin(engine, car, "RayLeft", -s.width * 0.4f, s);
  rays->center = rayOrigin(engine, car, "RayCenter", 0, s);
  rays->right = rayOrigin(engine, car, "RayRight", s.width * 0.4f, s);
}

// A Bullet raycast car for the AI car kit, tuned for a 1.2 t saloon.
void addKitPhysics(SceneObject* car, const CarShape& s) {
  auto* body = car->addComponent<gs::RigidBody>();
  body->mass = 1200;
  body->centerOfMass = {0, 0.35f, 0};
  body->angularDrag = 0.5f;
  auto* vp = car->addComponent<gs::VehiclePhysics>();
  vp->wheelbase = s.length * 0.62f;
  vp->track = s.width - 0.1f;
  vp->wheelRadius = s.wheelRadius;
  vp->suspensionHeight = s.wheelRadius + 0.25f;
  vp->suspensionRestLength = 0.3f;
  vp->suspensionTravel = 0.15f;
  vp->maxMotorForce = 5000;
  vp->enginePower = 60000;
  vp->maxSpeedKmh = 55;
  vp->brakeForce = 14000;
  vp->handbrakeForce = 7000;
  vp->dragArea = 0.7f;
  vp->rollInfluence = 0.05f;
  vp->maxSteerAngle = 35;
  vp->lowSpeedSteerAngle = 35;
  vp->idleRpm = 900;
  vp->maxRpm = 5500;
  for (auto* w : car->findChild("Tyres")->children()) vp->wheels.push_back(w);
}

SceneObject* audioChild(gs::Engine& engine, SceneObject* car, const char* name, const char* clip) {
  auto* o = engine.createObject(name, car);
  // A car is heard where it is: full within a few metres, fading with distance, gone past 250 m.
  auto* src = o->addComponent<gs::AudioSource>();
  src->clip = gs::AudioClip(clip);
  src->spatial = true;
  src->minDistance = 6;
  src->maxDistance = 250;
  return o;
}

void buildKitCar(gs::Engine& engine, SceneObject* parent, const std::vector<Vec3>& circuit, float at, int n,
                 uint32_t draw) {
  const CarShape& s = kShapes[(n + 1) % std::size(kShapes)];
  auto* car = engine.createObject("KitCar" + std::to_string(n), parent);
  Vec3 p = loopPoint(circuit, at), ahead = loopPoint(circuit, at + 2);
  car->setPosition(p + Vec3(0, 0.05f, 0));
  car->setRotation(yaw(headingOf({p.x, p.z}, {ahead.x, ahead.z})));
  dressCar(engine, car, n + 3, nullptr, draw);
  addKitPhysics(car, s);
  auto* target = engine.createObject("KitCar" + std::to_string(n) + "Target", parent);
  target->setPosition(ahead);
  car->addComponent<gs::CarController>();
  car->addComponent<gs::CarAIDriver>()->target = target;
  auto* tracker = car->addComponent<gs::WaypointProgressTracker>();
  tracker->circuit = circuit;
  tracker->target = target;
  SceneObject* motor = audioChild(engine, car, "Motor", "engine");
  motor->getComponent<gs::AudioSource>()->volume = MixLevels::trafficMotor;
  car->addComponent<gs::CarMotorSound>()->source = motor;
  audioChild(engine, car, "Horn", "horn")->getComponent<gs::AudioSource>()->volume = MixLevels::trafficHorn;
  car->addComponent<gs::CarSelfRighting>();
  car->addComponent<gs::TrafficObstacle>()->length = s.length;
  car->addComponent<TrafficControler>();
  // The activation volume: the car wakes while the bus is this close. It waits for the bus
  // alone, so the walls and kerbs it sweeps over cost nothing.
  auto* volume = triggerBox(engine, car, "Activation", "Untagged", Vec3(0), {36, 4, 60}, 0);
  volume->setLocalPosition({0, 3, 0});
  volume->setLocalRotation(gs::Quat(1, 0, 0, 0));
  volume->getComponent<gs::BoxCollider>()->triggerTag = "Player";
}

}  // namespace

// A solid box for the physics and the rays of others.
void dressCar(gs::Engine& engine, SceneObject* car, int variant, TrafficCars* tc, uint32_t draw) {
  const carart::CarLook look = carart::carLook(variant, draw);
  const CarShape& s = *look.shape;
  auto* body = meshChild(engine, car, "Body", carart::carBodyMesh(s, look.body), Vec3(0), look.paint);
  meshChild(engine, body, "Lamps", carart::carTrimMesh(s, look.body), Vec3(0), Vec4(1), false);
  auto* box = car->addComponent<gs::BoxCollider>();
  float h = s.bodyHeight + s.cabinHeight + s.wheelRadius * 0.4f;
  box->size = {s.width, h, s.length};
  box->center = {0, s.wheelRadius * 0.5f + h * 0.5f, 0};
  if (tc && kRouteCarsGive)
    box->contactStiffness = kRouteCarStiffness, box->contactDamping = kRouteCarDamping;
  addWheels(engine, car, s, tc);
}

void buildRouteCars(gs::Engine& engine, SceneObject* parent, const TownData& town, int count,
                    const LevelStart& start, std::mt19937_64* draw, const RouteList& routes) {
  std::vector<CarPlacement> cars = placeRouteCars(town, count, start.pos, start.heading, draw, routes);
  for (size_t i = 0; i < cars.size(); ++i)
    buildRouteCar(engine, parent, cars[i], static_cast<int>(i), draw ? static_cast<uint32_t>((*draw)()) : 0);
}

void buildTraffic(gs::Engine& engine, const GameContent& content, int chosenLevel) {
  const auto& levels = content.levels.levels;
  TrafficCounts counts{kFreeRouteCars, kFreeKitCars};
  if (chosenLevel >= 1 && chosenLevel <= static_cast<int>(levels.size()))
    counts = {levels[chosenLevel - 1].extras.trafficCars, levels[chosenLevel - 1].extras.kitCars};
  auto* root = engine.createObject("Traffic");
  auto* routeCars = engine.createObject("RouteCars", root);
  LevelStart start{Vec3(1e6f), 0};
  if (!levels.empty()) start = levels[std::clamp(chosenLevel, 1, static_cast<int>(levels.size())) - 1].start;
  std::mt19937_64 draw = gs::Random::stream("traffic");
  // A level that names its own routes (the streets of its drive, both ways) puts its route cars
  // there; the kit cars wait on a lane of the town's own loops that those cars use least, and, as
  // the level's cars fill both lanes of its streets, on a street they do not drive.
  const RouteList own = townRoutes(content.town, content.levels);
  const RouteList driven = drivenRoutes(content.town, content.levels, chosenLevel);
  buildRouteCars(engine, routeCars, content.town, counts.routeCars, start, &draw, driven);
  auto* kitCars = engine.createObject("KitCars", root);
  std::vector<Vec3> circuit = kitCircuit(content.town, own, driven);
  std::vector<float> spots = placeKitCars(content.town, circuit, counts.kitCars, start.pos, &draw,
                                          driven == own ? RouteList{} : driven);
  for (size_t i = 0; i < spots.size(); ++i)
    buildKitCar(engine, kitCars, circuit, spots[i], static_cast<int>(i), static_cast<uint32_t>(draw()));
  buildParkedCars(engine, engine.createObject("ParkedCars", root), content, chosenLevel);
}

}  // namespace townbuild
