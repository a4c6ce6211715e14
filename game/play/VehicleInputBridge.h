#pragma once
// One on every bus: holds the four driver inputs GameControl writes, picks the steering source
// every frame (tilt, the on-screen wheel, or GameControl's buttons) and every physics step turns
// them into the vehicle physics' steer, throttle, brake and handbrake.
#include <string>

#include "game/play/SteeringWheel.h"
#include "platform/scene/scene.h"
#include "platform/vehicle/vehicle_physics.h"

class VehicleInputBridge : public gs::Component {
  GS_COMPONENT(VehicleInputBridge)
 public:
  static void reflect(gs::Reflector<VehicleInputBridge>& r);

  gs::Ref<gs::VehiclePhysics> target;  // taken from this object when left empty
  bool continuousForwardAndReverse = true;
  std::string steeringAxis = "Horizontal";
  std::string resetKey = "Backspace";  // Return belongs to the dialogs' focused button
  float steerInput = 0;                // -1 .. +1
  float forwardInput = 0;              // accelerator, 0 or 1
  float reverseInput = 0;              // brake-reverse pedal, 0 or 1
  float handbrakeInput = 0;            // 0 or 1
  gs::Ref<SteeringWheel> steeringWheel;

  struct Pedals {
    float throttle = 0, brake = 0;
  };
  // Throttle and brake for the pedals at a forward speed in m/s; ctrlHeld only counts when not
  // continuous.
  static Pedals pedals(bool continuous, float forward, float reverse, float speed, bool ctrlHeld);

  void onEnable() override;
  void update() override;
  void physicsStep() override;

 private:
  bool resetRequested = false;
};
