#pragma once
// The look of the scene's air: fog, sky gradient and ambient light. One per scene; without one
// the defaults below apply.
#include "platform/scene/reflect.h"

namespace gs {

class RenderSettings : public Component {
  GS_COMPONENT(RenderSettings)
 public:
  bool fog = true;
  Vec3 fogColor{0.72f, 0.8f, 0.88f};
  float fogDensity = 0.004f;  // per metre; half the colour is fog at 1 / density (250 m)
  Vec3 skyTop{0.3f, 0.5f, 0.82f};
  Vec3 skyHorizon{0.72f, 0.8f, 0.88f};
  Vec3 skyGround{0.42f, 0.42f, 0.4f};  // below the horizon
  Vec3 ambientSky{0.42f, 0.46f, 0.55f};
  Vec3 ambientGround{0.3f, 0.28f, 0.24f};

  static void reflect(Reflector<RenderSettings>& r);
};

}  // namespace gs
