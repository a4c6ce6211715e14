/*
 * Drives a four-wheeled vehicle through Bullet's raycast vehicle, hooked into the physics world's
 * steps. Before each step the vehicle is rebuilt if its body or wheel layout changed, then
 * steered, tuned and given its pedal forces; after that Bullet casts the wheel rays and applies
 * its forces. The hits those rays leave in Impl feed the kerb push and the tyre slip, so both must
 * run after the cast. After each step the revs and the cab's steering wheel follow, and once a
 * frame update() places the visual wheels.
 */
#include "platform/vehicle/vehicle_physics.h"

#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/physics/bullet_util.h"
#include "platform/physics/physics_world.h"

namespace gs {

GS_REGISTER(VehiclePhysics)

namespace {

constexpr int kFrontLeft = 0, kFrontRight = 1, kRearLeft = 2, kRearRight = 3;
constexpr float kGravity = 9.81f;
constexpr float kAirDensity = 1.2f;
// Fractions of the top speed at which the automatic gearbox leaves each gear.
constexpr float kGearTops[] = {0.22f, 0.42f, 0.68f, 1.0f};

// Wheel rays that ignore the vehicle's own body and every trigger volume.
struct VehicleRays : btVehicleRaycaster {
  btDynamicsWorld* world = nullptr;
  const btCollisionObject* self = nullptr;
  btEmptyShape emptyShape;
  // Stands in for a hit on something that is no rigid body: castRay has to return a non-null
  // pointer then, since Bullet reads null as no ground under the wheel.
  btRigidBody ground{btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &emptyShape)};

  struct Callback : btCollisionWorld::ClosestRayResultCallback {
    Callback(const btVector3& a, const btVector3& b, const btCollisionObject* s)
        : ClosestRayResultCallback(a, b), self(s) {}
    // Rejecting here, not after the cast, matters: only the closest hit is kept, so a trigger
    // volume above the road would otherwise hide the road from the wheel.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      if (o == self || (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE)) return false;
      return ClosestRayResultCallback::needsCollision(proxy);
    }
    const btCollisionObject* self;
  };

  // What each wheel's ray met this step, and where: Bullet casts them once per wheel, in order.
  struct Hit {
    const btCollisionObject* object = nullptr;
    btVector3 at{0, 0, 0};
  };
  std::array<Hit, 4> hits{};
  // Counts the rays of a step. beforeStep sets it to 0 so that ray i lands in hits[i] for wheel i;
  // the modulo keeps the extra ray cast by reset() inside the array.
  int cast = 0;

  // Records the hit for the wheel whose turn it is, also on a miss. Then the object is null and
  // the point means nothing, so readers test the object first.
  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    Callback cb(from, to, self);
    world->rayTest(from, to, cb);
    Hit& h = hits[static_cast<size_t>(cast++ % 4)];
    h = {cb.hasHit() ? cb.m_collisionObject : nullptr, cb.m_hitPointWorld};
    if (!cb.hasHit()) return nullptr;
    result.m_hitPointInWorld = cb.m_hitPointWorld;
    result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
    result.m_distFraction = cb.m_closestHitFraction;
    auto* body = const_cast<btRigidBody*>(btRigidBody::upcast(cb.m_collisionObject));
    return body ? static_cast<void*>(body) : static_cast<void*>(&ground);
  }
};

// Force left at speed s of a top speed top: full until 90 % of it, none at it.
float taper(float s, float top) { return top <= 0 ? 0 : std::clamp((top - s) / (0.1f * top), 0.0f, 1.0f); }

// Returns 0 when either vector is almost zero, so a standing vehicle has no slip angle. The clamp
// keeps a cosine that rounding pushed past 1 from turning acos into NaN.
float angleBetweenDeg(const Vec3& a, const Vec3& b) {
  float la = glm::length(a), lb = glm::length(b);
  if (la < 1e-4f || lb < 1e-4f) return 0;
  return glm::degrees(std::acos(std::clamp(glm::dot(a, b) / (la * lb), -1.0f, 1.0f)));
}

}  // namespace

// The vehicle keeps a pointer to rays, so rays is declared first: members are destroyed in reverse
// order and the vehicle goes before it.
struct VehiclePhysics::Impl {
  VehicleRays rays;
  btRaycastVehicle::btVehicleTuning tuning;
  std::unique_ptr<btRaycastVehicle> vehicle;
  btRigidBody* chassis = nullptr;
  // Six wheel dimensions followed by the body's centre of mass (x, y, z), as beforeStep fills
  // them.
  std::array<float, 9> layout{};  // the wheel layout the vehicle was built with
  // Each wheel's last ground, for the steps it climbs (a kerb).
  std::array<VehicleRays::Hit, 4> contacts{};
  // The push back of steps struck, still to be given: N·s along the travel, at each wheel.
  std::array<float, 4> stepPush{};
  float tyreSlip = 0;
};

void VehiclePhysics::reflect(Reflector<VehiclePhysics>& r) {
  r.field("paused", &VehiclePhysics::paused)
      .field("maxSteerAngle", &VehiclePhysics::maxSteerAngle)
      .field("stabilityControl", &VehiclePhysics::stabilityControl)
      .field("stabilityControlRatio", &VehiclePhysics::stabilityControlRatio)
      .field("wheelbase", &VehiclePhysics::wheelbase)
      .field("track", &VehiclePhysics::track)
      .field("axleCenterZ", &VehiclePhysics::axleCenterZ)
      .field("wheelRadius", &VehiclePhysics::wheelRadius)
      .field("suspensionHeight", &VehiclePhysics::suspensionHeight)
      .field("suspensionRestLength", &VehiclePhysics::suspensionRestLength)
      .field("suspensionTravel", &VehiclePhysics::suspensionTravel)
      .field("suspensionStiffness", &VehiclePhysics::suspensionStiffness)
      .field("suspensionDamping", &VehiclePhysics::suspensionDamping)
      .field("suspensionCompression", &VehiclePhysics::suspensionCompression)
      .field("frictionSlip", &VehiclePhysics::frictionSlip)
      .field("rollInfluence", &VehiclePhysics::rollInfluence)
      .field("wheels", &VehiclePhysics::wheels)
      .field("maxMotorForce", &VehiclePhysics::maxMotorForce)
      .field("enginePower", &VehiclePhysics::enginePower)
      .field("maxSpeedKmh", &VehiclePhysics::maxSpeedKmh)
      .field("maxReverseSpeedKmh", &VehiclePhysics::maxReverseSpeedKmh)
      .field("brakeForce", &VehiclePhysics::brakeForce)
      .field("handbrakeForce", &VehiclePhysics::handbrakeForce)
      .field("minBrakeDeceleration", &VehiclePhysics::minBrakeDeceleration)
      .field("rollingResistance", &VehiclePhysics::rollingResistance)
      .field("dragArea", &VehiclePhysics::dragArea)
      .field("idleRpm", &VehiclePhysics::idleRpm)
      .field("maxRpm", &VehiclePhysics::maxRpm)
      .field("SteeringWheel", &VehiclePhysics::SteeringWheel)
      .field("steeringAngle", &VehiclePhysics::steeringAngle)
      .field("lowSpeedSteerAngle", &VehiclePhysics::lowSpeedSteerAngle)
      .field("steerWheelRotateFactor", &VehiclePhysics::steerWheelRotateFactor)
      .field("steerWheelAngle", &VehiclePhysics::steerWheelAngle)
      .handler("reset", &VehiclePhysics::reset);
}

VehiclePhysics::VehiclePhysics() : impl_(std::make_unique<Impl>()) {}

// Defined here because unique_ptr needs the complete Impl to delete it. The hooks capture this, so
// they must be gone before the object is.
VehiclePhysics::~VehiclePhysics() {
  if (world_) world_->removeStepHooks(this);
}

// Stores the values as given; beforeStep and applyPedals clamp them before they become steering or
// forces.
void VehiclePhysics::setInputs(float steer, float throttle, float brake, float handbrake) {
  steerInput = steer;
  throttleInput = throttle;
  brakeInput = brake;
  handbrakeInput = handbrake;
}

// Only registers the hooks. The vehicle is built by the first beforeStep that finds a body in the
// world, because the remembered chassis is still null.
void VehiclePhysics::onEnable() {
  world_ = engine().subsystem<PhysicsWorld>();
  if (!world_) return;
  world_->addStepHooks(
      this, [this](float dt) { beforeStep(dt); }, [this](float dt) { afterStep(dt); },
      [this] {
        // With world_ null, neither onDisable nor the destructor calls removeStepHooks on it
        // later.
        world_ = nullptr;
        impl_->vehicle.reset();
        impl_->chassis = nullptr;
      });
}

void VehiclePhysics::onDisable() {
  if (world_) world_->removeStepHooks(this);
  world_ = nullptr;
  impl_->vehicle.reset();
  impl_->chassis = nullptr;
}

// The velocity's projection on the forward axis: 10 m/s at 60 degrees to the heading gives 5, and
// a pure sideways slide gives 0.
float VehiclePhysics::forwardSpeed() const {
  auto* rb = getComponent<RigidBody>();
  return rb ? glm::dot(rb->velocity(), object().forward()) : 0.0f;
}

bool VehiclePhysics::grounded() const {
  if (!impl_->vehicle) return false;
  for (int i = 0; i < impl_->vehicle->getNumWheels(); ++i)
    if (impl_->vehicle->getWheelInfo(i).m_raycastInfo.m_isInContact) return true;
  return false;
}

// The limit is asin(3 / (speed * ratio)). With ratio 0.5 it is 90 degrees up to 6 m/s, 30 at 12
// m/s and about 19.5 at 18 m/s. A larger slip angle raises it, so the wheels can still be turned
// into a slide.
float VehiclePhysics::stabilityLimit(float speed, float ratio, float slipAngleDeg) {
  float denom = speed * ratio;
  float limit = denom > 0 ? glm::degrees(std::asin(std::min(1.0f, 3.0f / denom))) : 90.0f;
  return std::max(limit, slipAngleDeg);
}

// Standing or reversing, the full angle is allowed. At 18 m/s without slip, full input on a 30
// degree maximum gives about 19.5.
float VehiclePhysics::steerAngleFor(float steer, float speed, float slipAngleDeg) const {
  float angle = maxSteerAngle * steer;
  if (!stabilityControl || speed <= 0) return angle;
  float limit = stabilityLimit(speed, stabilityControlRatio, slipAngleDeg);
  return std::clamp(angle, -limit, limit);
}

float VehiclePhysics::revs() const {
  return maxRpm > idleRpm ? std::clamp((rpm_ - idleRpm) / (maxRpm - idleRpm), 0.0f, 1.0f) : 0;
}

// Keeps only the heading and drops pitch and roll; a vehicle pointing straight up or down gets yaw
// 0. The ground is sought from 5 m above to 20 m below, and on a miss the present height stays.
void VehiclePhysics::reset() {
  SceneObject& o = object();
  Vec3 f = o.forward();
  float yaw = std::abs(f.x) + std::abs(f.z) > 1e-4f ? std::atan2(f.x, f.z) : 0.0f;
  Vec3 p = o.position();
  if (impl_->vehicle && impl_->rays.world) {
    btVehicleRaycaster::btVehicleRaycasterResult hit;
    if (impl_->rays.castRay(toBt(p + Vec3(0, 5, 0)), toBt(p - Vec3(0, 20, 0)), hit))
      p.y = hit.m_hitPointInWorld.y();
  }
  o.setPose(p + Vec3(0, 0.2f, 0), glm::angleAxis(yaw, kUp));
  if (auto* rb = getComponent<RigidBody>()) {
    rb->setVelocity(Vec3(0));
    rb->setAngularVelocity(Vec3(0));
  }
  if (impl_->vehicle) impl_->vehicle->resetSuspension();
  // Without this the next step would compare the new ground with that of the old place and could
  // take the difference for a kerb.
  impl_->contacts = {};
  impl_->stepPush = {};
}

void VehiclePhysics::buildVehicle(RigidBody& rb, btRigidBody* chassis) {
  impl_->rays.world = world_->bulletWorld();
  impl_->rays.self = chassis;
  auto* v = new btRaycastVehicle(impl_->tuning, chassis, &impl_->rays);
  impl_->vehicle.reset(v);
  v->setCoordinateSystem(0, 1, 2);
  float hx = track / 2, hz = wheelbase / 2;
  // The order must match kFrontLeft to kRearRight, since steering, brakes, ray hits and visual
  // wheels all use these indices.
  const Vec3 mounts[4] = {{-hx, suspensionHeight, axleCenterZ + hz},
                          {hx, suspensionHeight, axleCenterZ + hz},
                          {-hx, suspensionHeight, axleCenterZ - hz},
                          {hx, suspensionHeight, axleCenterZ - hz}};
  // Bullet's chassis space has its origin at the centre of mass, hence the subtraction. The first
  // two wheels are marked as front wheels.
  for (int i = 0; i < 4; ++i)
    v->addWheel(toBt(mounts[i] - rb.centerOfMass), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                suspensionRestLength, wheelRadius, impl_->tuning, i < 2);
  v->resetSuspension();
  impl_->contacts = {};
  impl_->stepPush = {};
}

// Runs every step, so changes to these fields act at once, whereas a change of the wheel layout
// needs a rebuild.
void VehiclePhysics::tuneWheels(float mass) {
  btRaycastVehicle& v = *impl_->vehicle;
  for (int i = 0; i < v.getNumWheels(); ++i) {
    btWheelInfo& w = v.getWheelInfo(i);
    w.m_suspensionStiffness = suspensionStiffness;
    w.m_wheelsDampingRelaxation = suspensionDamping;
    w.m_wheelsDampingCompression = suspensionCompression;
    w.m_frictionSlip = frictionSlip;
    w.m_rollInfluence = rollInfluence;
    w.m_maxSuspensionTravelCm = suspensionTravel * 100;
    // Each wheel may carry up to three times the whole weight: 353,160 N for 12 t.
    w.m_maxSuspensionForce = mass * kGravity * 3;
  }
}

void VehiclePhysics::applyPedals(float dt, float speed, float mass) {
  btRaycastVehicle& v = *impl_->vehicle;
  float throttle = paused ? 0.0f : std::clamp(throttleInput, -1.0f, 1.0f);
  float brake = paused ? 1.0f : std::clamp(brakeInput, 0.0f, 1.0f);
  float handbrake = paused ? 1.0f : std::clamp(handbrakeInput, 0.0f, 1.0f);
  // Engine on the rear axle, limited by its power and the governed speeds.
  float pull = std::min(maxMotorForce, enginePower / std::max(std::abs(speed), 1.0f));
  // With the defaults the pull is 16,000 N up to 11.25 m/s; above that power limits it, to 12,000
  // N at 15 m/s. The floor of 1 m/s avoids a division by zero at rest.
  float drive = 0;
  if (throttle > 0) drive = throttle * pull * taper(speed, maxSpeedKmh / 3.6f);
  // The speed is negated so that rolling backwards counts towards the reverse limit: at 18 km/h (5
  // m/s) the force fades from 4.5 m/s on. While still rolling forwards it is full.
  if (throttle < 0) drive = throttle * pull * taper(-speed, maxReverseSpeedKmh / 3.6f);
  v.applyEngineForce(drive / 2, kRearLeft);
  v.applyEngineForce(drive / 2, kRearRight);
  // Brakes; off the throttle also the tyres' rolling resistance, as much again of engine braking
  // and the air, and at walking pace a hold so the bus does not creep. However a bus is tuned, its
  // foot brake stops it firmly and the hand brake, a parking brake, stays the weaker of the two.
  float foot = std::max(brakeForce, minBrakeDeceleration * mass);
  float hand = std::min(handbrakeForce, kHandbrakeShare * foot);
  float total = brake * foot;
  if (throttle == 0) {
    // For 12 t and the defaults this is about 2,825 N of rolling and engine drag, plus 607.5 N of
    // air at 15 m/s.
    total += 2 * rollingResistance * mass * kGravity + 0.5f * kAirDensity * dragArea * speed * speed;
    if (std::abs(speed) < 0.5f) total += 0.2f * foot;
  }
  // Bullet takes brakes as the largest impulse per wheel and step.
  float front = total * 0.3f, rear = total * 0.2f + handbrake * hand / 2;
  // Each front wheel takes 30 % and each rear wheel 20 % of the foot brake, the hand brake acting
  // on the rear pair alone. 70,000 N over a 0.02 s step gives 420 N·s per front wheel.
  v.setBrake(front * dt, kFrontLeft);
  v.setBrake(front * dt, kFrontRight);
  v.setBrake(rear * dt, kRearLeft);
  v.setBrake(rear * dt, kRearRight);
}

void VehiclePhysics::beforeStep(float dt) {
  auto* rb = getComponent<RigidBody>();
  btRigidBody* chassis = rb && rb->inWorld() ? rb->bulletBody() : nullptr;
  std::array<float, 9> layout{wheelbase,           track, axleCenterZ, wheelRadius, suspensionHeight,
                              suspensionRestLength};
  if (rb) std::copy_n(&rb->centerOfMass.x, 3, layout.begin() + 6);
  // Also true when the body has left the world: the old vehicle is then dropped and none is built,
  // as it must not keep pointing at a chassis that is gone.
  if (chassis != impl_->chassis || layout != impl_->layout) {
    impl_->vehicle.reset();
    impl_->chassis = chassis;
    impl_->layout = layout;
    if (chassis) buildVehicle(*rb, chassis);
  }
  if (!chassis) return;
  btRaycastVehicle& v = *impl_->vehicle;
  float speed = forwardSpeed();
  float steer = paused ? 0.0f : std::clamp(steerInput, -1.0f, 1.0f);
  // Steered wheels (also while the body is held kinematic: the cab still shows the steering).
  float slip = angleBetweenDeg(rb->velocity(), object().forward());
  steeringAngle = steerAngleFor(steer, speed, slip);
  v.setSteeringValue(glm::radians(steeringAngle), kFrontLeft);
  v.setSteeringValue(glm::radians(steeringAngle), kFrontRight);
  // A kinematic body is not moved by forces, so the rest is skipped.
  if (chassis->isKinematicObject()) return;
  // A sleeping body would ignore the wheel forces and not pull away when the throttle is pressed.
  if (chassis->getActivationState() != DISABLE_DEACTIVATION)
    chassis->forceActivationState(DISABLE_DEACTIVATION);
  float mass = std::max(rb->mass, 1.0f);
  tuneWheels(mass);
  applyPedals(dt, speed, mass);
  // The counter must be 0 before updateVehicle casts the rays, and feelSteps and slipOfTyres must
  // come after it, since they read the new hits.
  impl_->rays.cast = 0;
  v.updateVehicle(dt);
  feelSteps(*chassis, mass);
  impl_->tyreSlip = slipOfTyres(*chassis);
}

// A wheel whose ground rises by a few centimetres at once has struck a step: the tyre gives, and
// the bus loses some of its way over a few steps (more for a taller step or a smaller wheel),
// pushed back at that wheel, so an edge struck on one side also turns it a little.
void VehiclePhysics::feelSteps(btRigidBody& chassis, float mass) {
  btRaycastVehicle& v = *impl_->vehicle;
  const int n = std::min(v.getNumWheels(), 4);
  // Taken once before the loop, so the push at one wheel does not alter the direction or speed
  // used for the next.
  btVector3 velocity = chassis.getLinearVelocity();
  btVector3 travel(velocity.x(), 0, velocity.z());
  float speed = travel.length();
  for (int i = 0; i < n; ++i) {
    const btWheelInfo& w = v.getWheelInfo(i);
    auto& last = impl_->contacts[i];
    const VehicleRays::Hit now = impl_->rays.hits[i];
    // A step is the edge of another body (a kerb's box on the road's ground): the ground's own
    // rises are slopes, and its rays' jitter is no step.
    if (now.object && last.object && now.object != last.object && speed > kStepMinSpeed) {
      const btVector3& at = now.at;
      float rise = at.y() - last.at.y();
      float along = btVector3(at.x() - last.at.x(), 0, at.z() - last.at.z()).length();
      // At 10 m/s and 0.02 s a wheel covers 0.2 m, so a rise must exceed both 0.04 m and 0.06 m; a
      // 0.12 m kerb counts.
      if (rise > kStepMinRise && rise > kStepSteepness * along) {
        float share = mass / static_cast<float>(n);
        // For 12 t at 10 m/s, a 0.12 m kerb and a 0.5 m wheel: 0.35 * 3,000 * 10 * 0.24 = 2,520
        // N·s. The larger of this and what is still pending is kept, so strikes do not add up.
        float push = kStepLoss * share * speed * std::min(rise / std::max(wheelRadius, 0.1f), 1.0f);
        impl_->stepPush[i] = std::max(impl_->stepPush[i], push);
      }
    }
    // Stored on a miss too: a wheel that was in the air has no last object, so its landing is not
    // taken for a step.
    last = now;
    float& left = impl_->stepPush[i];
    // Nearly at rest the remainder is dropped, which also keeps the zero-length travel from being
    // normalized below.
    if (left <= 0 || speed < 0.1f) {
      left = 0;
      continue;
    }
    // A quarter of the remainder each step (2,520 gives 630, then 472.5), but at least 1 N·s so
    // that it comes to an end, and never more than is left.
    float part = std::min(left, std::max(left * kStepShare, 1.0f));
    left -= part;
    btVector3 rel = w.m_worldTransform.getOrigin() - chassis.getCenterOfMassPosition();
    chassis.applyImpulse(-travel.normalized() * part, rel);
  }
}

// How much the tyres scrub: the fastest sideways slide of a grounded tyre across its own heading
// (a hard turn, a slide on the hand brake).
float VehiclePhysics::slipOfTyres(const btRigidBody& chassis) const {
  const btRaycastVehicle& v = *impl_->vehicle;
  float sideways = 0;
  for (int i = 0; i < std::min(v.getNumWheels(), 4); ++i) {
    if (!impl_->rays.hits[static_cast<size_t>(i)].object) continue;
    const btWheelInfo& w = v.getWheelInfo(i);
    btVector3 at = w.m_raycastInfo.m_contactPointWS - chassis.getCenterOfMassPosition();
    // The wheel's axle, which turns with the steering but not with the rolling. Its sign does not
    // matter, as the absolute value is taken.
    btVector3 axle = w.m_worldTransform.getBasis().getColumn(0);
    sideways = std::max(sideways, std::abs(chassis.getVelocityInLocalPoint(at).dot(axle)));
  }
  // A slide of 1.5 m/s gives 0, 3 m/s gives 0.5 and 4.5 m/s or more gives 1.
  return std::clamp((sideways - kScrubFrom) / kScrubFull, 0.0f, 1.0f);
}

float VehiclePhysics::tyreSlip() const { return impl_->vehicle ? impl_->tyreSlip : 0.0f; }

void VehiclePhysics::afterStep(float dt) {
  updateRevs(dt);
  turnSteeringWheelModel(dt);
}

// Gear and revs are derived from the speed for reading out; applyPedals uses neither, so changing
// them does not change the pull.
void VehiclePhysics::updateRevs(float dt) {
  float kmh = std::abs(forwardSpeed()) * 3.6f;
  float target = idleRpm;
  if (forwardSpeed() < -0.3f || throttleInput < 0) {
    gear_ = -1;
    target = idleRpm + (maxRpm - idleRpm) * std::clamp(kmh / std::max(maxReverseSpeedKmh, 1.0f), 0.0f, 1.0f);
  } else {
    int g = 0;
    while (g < 3 && kmh > kGearTops[g] * maxSpeedKmh) ++g;
    gear_ = g + 1;
    // A gear's range starts at 60 % of the previous gear's top, so the revs fall on a change up
    // but not to idle. At 66 km/h top speed, 30 km/h is third gear, ranging from 16.6 to 44.9
    // km/h, about 1,505 rpm.
    float low = g == 0 ? 0.0f : kGearTops[g - 1] * maxSpeedKmh * 0.6f;
    float top = kGearTops[g] * maxSpeedKmh;
    target = idleRpm + (maxRpm - idleRpm) * std::clamp((kmh - low) / std::max(top - low, 1.0f), 0.0f, 1.0f);
  }
  // Lets the engine rev up under throttle before the vehicle moves: full throttle at rest aims at
  // 1,295 rpm with the defaults.
  float flare = idleRpm + (maxRpm - idleRpm) * 0.35f * std::abs(paused ? 0.0f : throttleInput);
  rpm_ = moveTowards(rpm_, std::max(target, flare), 4000 * dt);
}

void VehiclePhysics::turnSteeringWheelModel(float dt) {
  // Now and then a new random offset, growing with speed, makes the wheel twitch a little. The new
  // interval is added to the negative timer, so the overshoot is carried over.
  if (angleChangeTimer < 0) {
    steerwheelOffset = Random::range(-0.4f, 0.4f) * forwardSpeed();
    angleChangeTimer += Random::range(0.2f, 1.0f);
  }
  timer += dt * steerWheelRotateFactor;
  // The timer is zeroed at the end of every call, so the fraction is just dt times the factor: at
  // 0.02 s and factor 1 the wheel closes 2 % of the gap per step, towards 640 degrees at full
  // input.
  newAngle = lerpf(oldAngle, steerwheelOffset + lowSpeedSteerAngle * steerInput * 20, clampf(timer, 0, 1));
  steerWheelAngle = newAngle;
  if (SceneObject* model = SteeringWheel.get()) {
    // The rest rotation is taken once per model and the angle applied to it afresh, so the turns
    // do not pile up.
    if (!(steerWheelBaseOf_ == model)) {
      steerWheelBase_ = model->localRotation();
      steerWheelBaseOf_ = model;
    }
    model->setLocalRotation(steerWheelBase_ * glm::angleAxis(glm::radians(steerWheelAngle), kUp));
  }
  oldAngle = steerWheelAngle;
  timer = 0;
  angleChangeTimer -= dt;
}

void VehiclePhysics::update() {
  if (!impl_->vehicle) return;
  btRaycastVehicle& v = *impl_->vehicle;
  // The list may hold fewer models than the vehicle has wheels, and empty entries are skipped.
  size_t n = std::min<size_t>(wheels.size(), v.getNumWheels());
  for (size_t i = 0; i < n; ++i) {
    SceneObject* w = wheels[i].get();
    if (!w) continue;
    v.updateWheelTransform(static_cast<int>(i), false);
    const btWheelInfo& info = v.getWheelInfo(static_cast<int>(i));
    // The roll about the axle applies first and the steering second; the other way round a steered
    // wheel would wobble as it rolls.
    Quat spin = glm::angleAxis(info.m_steering, kUp) * glm::angleAxis(info.m_rotation, kRight);
    w->setPose(fromBt(info.m_worldTransform.getOrigin()), object().rotation() * spin);
  }
}

}  // namespace gs
