#pragma once
// Turns its object about the vertical axis: the garage's bus on show. With a swing it sways
// either side of the heading the scene gives it instead of turning round, so the view the scene
// chose (the bus's front three-quarters) stays on screen.
#include "platform/scene/scene.h"

class Turntable : public gs::Component {
  GS_COMPONENT(Turntable)
 public:
  static void reflect(gs::Reflector<Turntable>& r) {
    r.field("degreesPerSecond", &Turntable::degreesPerSecond).field("swingDegrees", &Turntable::swingDegrees);
  }
  float degreesPerSecond = 20;  // typical 15..30; with a swing, the fastest it turns
  float swingDegrees = 0;       // 0: turns round; typical 20..30: sways this far either side
  void start() override;
  void update() override;

 private:
  gs::Quat startRotation{1, 0, 0, 0};
  float swingTime = 0;
};
