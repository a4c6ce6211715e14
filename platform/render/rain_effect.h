#pragma once
// Falling rain around the viewing camera: streaks drawn entirely by the GPU from a seed, so a
// heavy shower costs one draw call and no CPU work.
#include "platform/scene/reflect.h"

namespace gs {

class RainEffect : public Component {
  GS_COMPONENT(RainEffect)
 public:
  bool raining = true;  // the on/off switch (the component's enabled flag works too)
  int dropCount = 4000;
  float radius = 18;     // metres around the camera
  float height = 14;     // metres of the falling column
  float fallSpeed = 16;  // metres per second
  float streakLength = 0.7f;
  Vec4 color{0.75f, 0.8f, 0.9f, 0.45f};

  bool showing() const { return raining && isActiveAndEnabled() && dropCount > 0; }
  static void reflect(Reflector<RainEffect>& r);
};

}  // namespace gs
