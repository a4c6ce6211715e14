#pragma once
// The sun: a directional light shining along its object's +z. The first active one lights the
// scene; it casts shadows when `shadows` is set and the graphics quality allows them.
#include "platform/scene/reflect.h"

namespace gs {

class Light : public Component {
  GS_COMPONENT(Light)
 public:
  Vec3 color{1, 0.96f, 0.88f};
  float intensity = 1;
  bool shadows = true;
  float shadowStrength = 0.75f;  // 0 = no darkening, 1 = black
  float shadowDistance = 70;     // metres from the viewer that receive shadows

  Vec3 direction() const { return object().forward(); }
  static void reflect(Reflector<Light>& r);
};

}  // namespace gs
