#pragma once
// A route car's three short forward rays: the car holds at speed 0 while any of them meets the bus
// where the bus stands in the car's own path ahead. A bus the rays catch across a turn, its nose
// over the line of another lane, holds nobody: it would wait for the car while the car waited for it.
#include "platform/scene/scene.h"

class DetectPlayerAhead : public gs::Component {
  GS_COMPONENT(DetectPlayerAhead)
 public:
  static void reflect(gs::Reflector<DetectPlayerAhead>& r);
  gs::Ref<gs::SceneObject> left, right, center;  // ray origins, each along its own forward
  static constexpr float kRayLength = 10;        // metres
  static constexpr float kBusReach = 12;         // metres from a bus's origin to its farthest corner
  // Metres either side of the lane's line that the car sweeps: half the widest car's width and a
  // hand's breadth.
  static constexpr float kLaneReach = 1.2f;

  void start() override;
  void update() override;
  bool holding() const { return playerdetected; }

 private:
  bool busAhead() const;
  bool onLaneAhead(const gs::Vec3& point) const;
  float prevspeed = 0;
  // Set while the bus is ahead.
  bool playerdetected = false;
  bool ownHold = false;  // the car was moving when this component stopped it
};
