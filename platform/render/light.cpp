/*
 * Pairs the light's settings with the names that reflection knows them by.
 */
#include "platform/render/light.h"

namespace gs {

GS_REGISTER(Light)

void Light::reflect(Reflector<Light>& r) {
  r.field("color", &Light::color)
      .field("intensity", &Light::intensity)
      .field("shadows", &Light::shadows)
      .field("shadowStrength", &Light::shadowStrength)
      .field("shadowDistance", &Light::shadowDistance);
}

}  // namespace gs
