#pragma once
// Rain drumming on the bus's roof while the bus is inside a rain zone: louder in the cockpit view,
// where the roof is right overhead, than from the chase camera. Sits on the object whose audio
// source plays the looped rain; BusWorking turns it on and off with the rain.
#include "platform/scene/scene.h"

class RoofRain : public gs::Component {
  GS_COMPONENT(RoofRain)
 public:
  static void reflect(gs::Reflector<RoofRain>& r);
  float cabVolume = 0.45f;     // 0..1 in the cockpit view
  float outsideVolume = 0.2f;  // 0..1 in every other view
  float fadeSeconds = 1.0f;    // game seconds to come up or die away

  void setRaining(bool on) { raining_ = on; }
  bool raining() const { return raining_; }
  // 0..1 of the view's volume the rain plays at now.
  float level() const { return level_; }

  void update() override;

 private:
  bool raining_ = false;
  float level_ = 0;
};
