#pragma once
// The simulation of one bus on Bullet's raycast vehicle: steer, throttle, brake and handbrake in,
// signed forward speed and engine revs out. Needs a RigidBody on the same object. The defaults
// are tuned for a 12 t, 11 m bus (wheelbase 6 m, about 65 km/h flat out).
#include <memory>
#include <vector>

#include "platform/scene/scene.h"

class btRigidBody;

namespace gs {

class RigidBody;
class PhysicsWorld;

class VehiclePhysics : public Component {
  GS_COMPONENT(VehiclePhysics)
 public:
  VehiclePhysics();
  ~VehiclePhysics() override;
  static void reflect(Reflector<VehiclePhysics>& r);

  // Inputs, handed over every physics step: steer -1 (left)..+1 (right), throttle -1..1
  // (negative drives backwards), brake and handbrake 0..1.
  float steerInput = 0, throttleInput = 0, brakeInput = 0, handbrakeInput = 0;
  void setInputs(float steer, float throttle, float brake, float handbrake);
  // While paused the inputs are ignored and the brakes hold the vehicle.
  bool paused = false;

  // Steering: degrees at full input; stability control narrows the angle at speed.
  float maxSteerAngle = 30;
  bool stabilityControl = true;
  float stabilityControlRatio = 0.5f;

  // Wheel layout in the object's local space (x right, y up, z forward), metres.
  float wheelbase = 6.0f;
  float track = 2.1f;
  float axleCenterZ = 0;  // z halfway between the axles
  float wheelRadius = 0.5f;
  float suspensionHeight = 1.0f;  // y of the suspension mounts
  float suspensionRestLength = 0.6f;
  float suspensionTravel = 0.3f;
  float suspensionStiffness = 20;  // per unit of body mass; 20 sinks a bus about 12 cm
  float suspensionDamping = 4.5f;
  float suspensionCompression = 2.7f;
  float frictionSlip = 1.2f;    // tyre grip, about the friction coefficient
  float rollInfluence = 0.15f;  // 0..1; low values keep a tall body on its wheels
  // Optional visual wheels, placed every frame: front left, front right, rear left, rear right.
  std::vector<Ref<SceneObject>> wheels;

  // Engine and brakes (newtons at the road, watts, km/h).
  float maxMotorForce = 16000;
  float enginePower = 180000;
  float maxSpeedKmh = 66;
  float maxReverseSpeedKmh = 18;
  float brakeForce = 70000;
  float handbrakeForce = 40000;
  float minBrakeDeceleration = 0;  // m/s² a full foot brake gives at the least; 0: brakeForce alone
  static constexpr float kHandbrakeShare = 0.6f;  // the hand brake's most, of the foot brake
  float rollingResistance = 0.012f;               // of the weight
  float dragArea = 4.5f;                          // drag coefficient × frontal area, m²
  float idleRpm = 700, maxRpm = 2400;

  // The cab's steering-wheel model, turned about its local y axis after the steer input.
  Ref<SceneObject> SteeringWheel;
  float steeringAngle = 0;  // degrees of the steered wheels, + = right
  float lowSpeedSteerAngle = 32;
  float steerWheelRotateFactor = 1;
  float steerWheelAngle = 0;

  // Signed speed along the object's forward axis, m/s (negative rolling backwards).
  float forwardSpeed() const;
  // Engine speed in rpm, and the same as 0 (idle) .. 1 (governed).
  float engineRpm() const { return rpm_; }
  float revs() const;
  int gear() const { return gear_; }
  // True while some wheel touches the ground.
  bool grounded() const;
  // 0 (the tyres grip) .. 1 (a full skid or slide): the tyres' scrub, for their sound.
  float tyreSlip() const;
  // A step struck by a wheel: a rise of at least kStepMinRise metres, steeper than kStepSteepness
  // (rise over run in one physics step), above kStepMinSpeed m/s. It costs kStepLoss of that
  // wheel's share of the momentum, times the rise over the wheel's radius.
  static constexpr float kStepMinRise = 0.04f, kStepSteepness = 0.3f, kStepMinSpeed = 1.0f;
  static constexpr float kStepLoss = 0.35f;
  static constexpr float kStepShare = 0.25f;  // of what is left of a step's push, given each step
  // A tyre's slide across its heading that starts it scrubbing, and the more that makes it full (m/s).
  static constexpr float kScrubFrom = 1.5f, kScrubFull = 3.0f;
  // Puts the vehicle upright on the spot, heading kept, at rest.
  void reset();

  // The steered wheels' angle for a steer input, degrees.
  float steerAngleFor(float steer, float speed, float slipAngleDeg) const;
  // Largest steer angle stability control allows at this speed, degrees.
  static float stabilityLimit(float speed, float ratio, float slipAngleDeg);

  void onEnable() override;
  void onDisable() override;
  void update() override;

  struct Impl;

 private:
  void beforeStep(float dt);
  void buildVehicle(RigidBody& rb, btRigidBody* chassis);
  void tuneWheels(float mass);
  void applyPedals(float dt, float speed, float mass);
  void feelSteps(btRigidBody& chassis, float mass);
  float slipOfTyres(const btRigidBody& chassis) const;
  void afterStep(float dt);
  void turnSteeringWheelModel(float dt);
  void updateRevs(float dt);

  std::unique_ptr<Impl> impl_;
  PhysicsWorld* world_ = nullptr;
  float rpm_ = 700;
  int gear_ = 1;
  // Cab steering-wheel model state.
  float oldAngle = 0, newAngle = 0, timer = 0, steerwheelOffset = 0, angleChangeTimer = 0;
  Quat steerWheelBase_{1, 0, 0, 0};
  Ref<SceneObject> steerWheelBaseOf_;
};

}  // namespace gs
