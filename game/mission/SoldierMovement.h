#pragma once
// A marching soldier: walks from the first frame; its waypoint mover (set up in the scene) takes
// it round the parade ground.
#include "platform/scene/scene.h"

class SoldierMovement : public gs::Component {
  GS_COMPONENT(SoldierMovement)
 public:
  void start() override;
};
