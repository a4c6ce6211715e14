#pragma once
// Turns its object about the vertical axis: the garage's bus on show.
#include "platform/scene/scene.h"

class Turntable : public gs::Component {
  GS_COMPONENT(Turntable)
 public:
  static void reflect(gs::Reflector<Turntable>& r) {
    r.field("degreesPerSecond", &Turntable::degreesPerSecond);
  }
  float degreesPerSecond = 20;  // typical 15..30
  void update() override;
};
