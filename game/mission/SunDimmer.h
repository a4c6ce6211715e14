#pragma once
// What the sun's "islight" / "isdim" animation parameters do to the light: inside rain the
// sunlight fades down to a dull grey day and back up once the bus leaves it.
#include "platform/scene/scene.h"

class SunDimmer : public gs::Component {
  GS_COMPONENT(SunDimmer)
 public:
  static void reflect(gs::Reflector<SunDimmer>& r);
  float dimIntensity = 0.45f;  // of the light's intensity at start, 0..1
  float fadeSeconds = 1.5f;    // game seconds for a full fade

  void start() override;
  void update() override;

 private:
  float bright = 1;
};
