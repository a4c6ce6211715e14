#pragma once
// A route car's eyes for the bus: the car holds at speed 0 while one of its three short forward rays
// meets the bus where the bus stands in the car's own path ahead, or while the body of a bus
// standing across the lane covers that path within kPathLook (a bus turning through a junction box
// or round in the road: the car waits at the box's edge instead of driving in under the bus's
// nose, where each would wait for the other). A bus the rays
// catch across a turn, its nose over the line of another lane, holds nobody.
#include "platform/scene/scene.h"

namespace gs {
class RouteMover;
class RigidBody;
class BoxCollider;
}  // namespace gs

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
  // Metres of its own path beyond its nose that the car keeps free of the bus's body.
  static constexpr float kPathLook = 16;
  // Cosine of the angle between the bus and the lane below which the bus stands across the lane.
  static constexpr float kInLine = 0.85f;

  void start() override;
  void update() override;
  bool holding() const { return playerdetected; }

 private:
  bool busAhead() const;
  bool onLaneAhead(const gs::Vec3& point) const;
  bool bodyOnPath(const gs::SceneObject& bus) const;
  gs::RouteMover* mover() const;
  void watchBus(const gs::SceneObject& bus) const;
  mutable gs::Ref<gs::RouteMover> mover_;
  mutable gs::Ref<gs::SceneObject> busObject_;
  mutable gs::Ref<gs::RigidBody> busBody_;
  mutable gs::Ref<gs::BoxCollider> busBox_;
  float prevspeed = 0;
  // Set while the bus is ahead.
  bool playerdetected = false;
  bool ownHold = false;  // the car was moving when this component stopped it
};
