#pragma once
// Makes a burning car's flames lick: the object's height swells and shrinks with game time, so
// the fire stands still in pause like everything else.
#include "platform/scene/scene.h"

class FireFlicker : public gs::Component {
  GS_COMPONENT(FireFlicker)
 public:
  static void reflect(gs::Reflector<FireFlicker>& r);
  float rate = 9;        // radians a second
  float amount = 0.18f;  // share of the height

  void update() override;

 private:
  float phase_ = 0;
};
