/*
 * Drives a simulated car after a target that is kept moving ahead of it round a loop. The tracker
 * moves the target in its frame update; in the physics step the driver turns the target's position
 * into steer, throttle and brake on the controller, which passes them to VehiclePhysics. The motor
 * sound follows the controller's speed, and self-righting resets the vehicle directly. The parts
 * look each other up on their shared object and skip the work that needs a missing one.
 */
#include "platform/movers/car_kit.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_source.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/time/time.h"
#include "platform/vehicle/vehicle_physics.h"

namespace gs {

GS_REGISTER(CarController)
GS_REGISTER(CarAIDriver)
GS_REGISTER(WaypointProgressTracker)
GS_REGISTER(CarMotorSound)
GS_REGISTER(CarSelfRighting)

// --- CarController ----------------------------------------------------------------------------

void CarController::reflect(Reflector<CarController>& r) {
  r.field("steer", &CarController::steer)
      .field("throttle", &CarController::throttle)
      .field("brake", &CarController::brake);
}

VehiclePhysics* CarController::vehicle() const { return getComponent<VehiclePhysics>(); }

float CarController::speed() const {
  // A vehicle that is switched off reads as standing still, for the driver and the motor sound
  // alike.
  auto* v = vehicle();
  return v && v->isActiveAndEnabled() ? v->forwardSpeed() : 0.0f;
}

// The simulation runs only while the controller is on: a sleeping car costs nothing.
void CarController::onEnable() {
  if (auto* v = vehicle()) v->setEnabled(true);
}

void CarController::onDisable() {
  // Without this the last pedal values would still be set when the controller is next enabled.
  steer = throttle = brake = 0;
  if (auto* v = vehicle()) v->setEnabled(false);
}

void CarController::physicsStep() {
  if (auto* v = vehicle()) v->setInputs(steer, throttle, brake, 0);
}

// --- CarAIDriver -------------------------------------------------------------------------------

void CarAIDriver::reflect(Reflector<CarAIDriver>& r) {
  r.field("target", &CarAIDriver::target)
      .field("cruiseSpeed", &CarAIDriver::cruiseSpeed)
      .field("cornerSpeed", &CarAIDriver::cornerSpeed)
      .field("lookDistance", &CarAIDriver::lookDistance)
      .field("maxSteerAngle", &CarAIDriver::maxSteerAngle);
}

// Only bodies count (the bus, other cars): walls round a corner are the circuit's business.
bool CarAIDriver::somethingAhead() const {
  auto* world = PhysicsWorld::get();
  if (!world) return false;
  Vec3 fwd = object().forward();
  // The ray starts 2.6 m ahead of the object's origin and 0.8 m up, so the default lookDistance of
  // 14 reaches 16.6 m from the origin.
  Vec3 from = object().position() + kUp * 0.8f + fwd * 2.6f;
  RaycastHit hit;
  return world->raycast(from, fwd, lookDistance, hit) && hit.object != &object() &&
         hit.object->getComponent<RigidBody>() != nullptr;
}

void CarAIDriver::physicsStep() {
  auto* car = getComponent<CarController>();
  if (!car || !car->isActiveAndEnabled() || !target) return;
  Vec3 local = object().inverseTransformPoint(target->position());
  // In the car's own space z points forward, so this is the signed angle off the nose: 0 dead
  // ahead, near 180 either way when the target is behind.
  float angle = glm::degrees(std::atan2(local.x, local.z));
  car->steer = std::clamp(angle / maxSteerAngle, -1.0f, 1.0f);
  // Slows in proportion to the angle: with the defaults, 22.5° off the nose gives 6.5 m/s, and 45°
  // or more gives cornerSpeed.
  float want = lerpf(cruiseSpeed, cornerSpeed, std::min(std::abs(angle) / 45.0f, 1.0f));
  if (somethingAhead()) want = 0;
  float v = car->speed();
  // Proportional throttle: 1 m/s too slow gives 0.4, and 2.5 m/s or more gives full.
  car->throttle = v < want ? std::clamp((want - v) * 0.4f, 0.0f, 1.0f) : 0.0f;
  // An obstacle sets want to exactly 0, which means full brake. Otherwise the car coasts until it
  // is 0.5 m/s too fast, so throttle and brake do not alternate around the wanted speed; 1.5 m/s
  // over gives 0.3.
  car->brake = want == 0 ? 1.0f : std::clamp((v - want - 0.5f) * 0.3f, 0.0f, 1.0f);
}

// The controller keeps handing over the last pedals after the driver is off, so they are left at a
// full stop.
void CarAIDriver::onDisable() {
  if (auto* car = getComponent<CarController>()) car->throttle = 0, car->brake = 1;
}

// --- WaypointProgressTracker -------------------------------------------------------------------

void WaypointProgressTracker::reflect(Reflector<WaypointProgressTracker>& r) {
  r.field("circuit", &WaypointProgressTracker::circuit)
      .field("target", &WaypointProgressTracker::target)
      .field("lookAhead", &WaypointProgressTracker::lookAhead);
}

// The path is measured once here; later changes to circuit do not reach it.
void WaypointProgressTracker::start() {
  path_ = LoopPath(circuit);
  progress_ = path_.nearestAlong(object().position());
}

// Progress only moves forward (by at most a short way), so a loop passing near itself never
// makes the target jump.
void WaypointProgressTracker::update() {
  float total = path_.length();
  if (circuit.size() < 2 || total <= 0 || !target) return;
  float now = path_.nearestAlong(object().position());
  // The remainder is the forward distance from the old progress, across the seam too. On a 100 m
  // loop, going from 95 to 5 counts as 10 and is accepted, while slipping back from 95 to 90
  // counts as 95 and is ignored.
  if (std::fmod(now - progress_ + total, total) < 40) progress_ = now;
  target->setPosition(path_.pointAt(progress_ + lookAhead));
}

// --- CarMotorSound -----------------------------------------------------------------------------

void CarMotorSound::reflect(Reflector<CarMotorSound>& r) {
  r.field("source", &CarMotorSound::source)
      .field("idlePitch", &CarMotorSound::idlePitch)
      .field("topPitch", &CarMotorSound::topPitch)
      .field("topSpeed", &CarMotorSound::topSpeed);
}

namespace {
AudioSource* sourceOf(const Ref<SceneObject>& o) { return o ? o->getComponent<AudioSource>() : nullptr; }
}  // namespace

void CarMotorSound::onEnable() {
  if (auto* s = sourceOf(source)) {
    s->loop = true;
    s->play();
  }
}

void CarMotorSound::onDisable() {
  if (auto* s = sourceOf(source)) s->stop();
}

void CarMotorSound::update() {
  auto* s = sourceOf(source);
  auto* car = getComponent<CarController>();
  if (!s || !car) return;
  // With the defaults, 7.5 m/s gives a pitch of 1.35; reversing raises it just the same.
  s->pitch = lerpf(idlePitch, topPitch, std::clamp(std::abs(car->speed()) / topSpeed, 0.0f, 1.0f));
}

// --- CarSelfRighting ---------------------------------------------------------------------------

void CarSelfRighting::reflect(Reflector<CarSelfRighting>& r) {
  r.field("waitTime", &CarSelfRighting::waitTime);
}

void CarSelfRighting::update() {
  auto* v = getComponent<VehiclePhysics>();
  auto* body = getComponent<RigidBody>();
  // An up.y below 0.3 is a tilt of more than about 72°. A car without a RigidBody counts as still.
  bool over = object().up().y < 0.3f && (!body || glm::length(body->velocity()) < 2);
  // One frame upright or moving clears the timer, so waitTime must pass without a break.
  upsideDown_ = over ? upsideDown_ + Time::deltaTime() : 0;
  if (upsideDown_ < waitTime || !v) return;
  v->reset();
  upsideDown_ = 0;
}

}  // namespace gs
