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
  // The reset key puts back a bus that is tipped (past 45 degrees of roll or pitch) or stuck
  // (under 1 km/h for 3 s with the accelerator held); otherwise it only says so on the HUD.
  bool canReset() const;
  // The steer input the keyboard's axis (-1..1) asks for at a speed, moved on by one step.
  static float keyboardSteer(float current, float axis, float kmh, float dt);
  static constexpr float kKeysFullLockKmh = 10, kKeysSlowKmh = 60, kKeysLockAtSpeed = 0.45f;
  static constexpr float kStuckSeconds = 3;
  static constexpr const char* resetNoticePath = "Canvas/Hud/ResetNotice";
  static constexpr double resetNoticeSeconds = 3;

 private:
  bool resetRequested = false;
  float stuckFor_ = 0;  // seconds under 1 km/h with the accelerator held
  double noticeUntil_ = -1;
  void showResetNotice(bool on);
};
