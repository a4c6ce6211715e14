#pragma once
// The AI car kit: five components on one car object, each switched on and off as a whole.
// CarController hands the pedals to the car's VehiclePhysics (Bullet's raycast vehicle) and runs
// the simulation only while it is on; CarAIDriver steers and throttles towards a target object;
// WaypointProgressTracker slides that target along a circuit ahead of the car; CarMotorSound
// plays the running note; CarSelfRighting puts an overturned car back on its wheels.
#include <vector>

#include "platform/movers/loop_path.h"
#include "platform/scene/reflect.h"

namespace gs {

class VehiclePhysics;

class CarController : public Component {
  GS_COMPONENT(CarController)
 public:
  static void reflect(Reflector<CarController>& r);
  float steer = 0, throttle = 0, brake = 0;  // -1..1, 0..1, 0..1; written by the driver

  float speed() const;  // forward m/s
  void onEnable() override;
  void onDisable() override;
  void physicsStep() override;

 private:
  VehiclePhysics* vehicle() const;
};

class CarAIDriver : public Component {
  GS_COMPONENT(CarAIDriver)
 public:
  static void reflect(Reflector<CarAIDriver>& r);
  Ref<SceneObject> target;
  float cruiseSpeed = 9;     // m/s on a straight
  float cornerSpeed = 4;     // m/s with the target 45° off the nose
  float lookDistance = 14;   // metres: brakes for anything solid this close ahead
  float maxSteerAngle = 35;  // degrees that give full steer input

  void physicsStep() override;
  void onDisable() override;

 private:
  bool somethingAhead() const;
};

class WaypointProgressTracker : public Component {
  GS_COMPONENT(WaypointProgressTracker)
 public:
  static void reflect(Reflector<WaypointProgressTracker>& r);
  std::vector<Vec3> circuit;  // closed loop, world space
  Ref<SceneObject> target;    // the driver's target, moved here
  float lookAhead = 9;        // metres ahead of the car along the circuit
  float progress() const { return progress_; }

  void start() override;
  void update() override;

 private:
  LoopPath path_;
  float progress_ = 0;
};

class CarMotorSound : public Component {
  GS_COMPONENT(CarMotorSound)
 public:
  static void reflect(Reflector<CarMotorSound>& r);
  Ref<SceneObject> source;  // object with the engine loop's AudioSource
  float idlePitch = 0.8f, topPitch = 1.9f, topSpeed = 15;

  void onEnable() override;
  void onDisable() override;
  void update() override;
};

class CarSelfRighting : public Component {
  GS_COMPONENT(CarSelfRighting)
 public:
  static void reflect(Reflector<CarSelfRighting>& r);
  float waitTime = 2;  // seconds on its side or roof, nearly still, before it is set upright

  void update() override;

 private:
  float upsideDown_ = 0;
};

}  // namespace gs
