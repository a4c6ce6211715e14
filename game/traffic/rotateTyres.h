#pragma once
// Spins a wheel about its local x axis while the car it belongs to moves: a route car's wheels
// stand still while it waits in a queue or at a checkpost's arm. Nothing but the picture shows
// the turn, so while nothing is drawn (headless) the wheels are not turned at all.
#include "platform/scene/scene.h"

namespace gs {
class RouteMover;
}

class rotateTyres : public gs::Component {
  GS_COMPONENT(rotateTyres)
 public:
  static void reflect(gs::Reflector<rotateTyres>& r);
  float speed = 50;  // degrees per frame at 60 frames a second of game time
  bool isRotate = true;

  void start() override;
  void update() override;

 private:
  gs::Ref<gs::RouteMover> mover_;  // of the route car the wheel is under, if it is one
  bool unseen_ = false;            // nothing draws the wheel (headless)
  // The last frame's turn: frames of the same length turn by the same quaternion.
  float stepDegrees_ = 0;
  gs::Quat step_{1, 0, 0, 0};
};
