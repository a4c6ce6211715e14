#pragma once
// Spins a decoration about its local z axis.
#include "platform/scene/scene.h"

class RotateCoin : public gs::Component {
  GS_COMPONENT(RotateCoin)
 public:
  static void reflect(gs::Reflector<RotateCoin>& r);
  float rotationvalue = 0;  // degrees per frame at 60 frames a second and time scale 1

  void update() override;
};
