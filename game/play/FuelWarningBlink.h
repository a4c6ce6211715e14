#pragma once
// The fuel pump on the HUD blinks while the tank is at or under the warning level, so low fuel
// shows by motion as well as by the percentage turning red.
#include "platform/scene/scene.h"
#include "platform/ui/image.h"

class TimeerScript;

class FuelWarningBlink : public gs::Component {
  GS_COMPONENT(FuelWarningBlink)
 public:
  static void reflect(gs::Reflector<FuelWarningBlink>& r);
  gs::Ref<TimeerScript> timer;
  gs::Ref<gs::Image> icon;
  float period = 0.8f;  // seconds of one on-off blink, on the unscaled clock (it blinks while paused too)
  void update() override;
  bool blinking() const { return blinking_; }

 private:
  bool blinking_ = false;
  float clock = 0;
};
