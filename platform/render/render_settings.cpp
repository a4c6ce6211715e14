/*
 * Registers the component for the scene's look and exposes its fog, sky and ambient values by
 * name; the renderer uses the first enabled one, else its own default instance.
 */
#include "platform/render/render_settings.h"

namespace gs {

GS_REGISTER(RenderSettings)

void RenderSettings::reflect(Reflector<RenderSettings>& r) {
  r.field("fog", &RenderSettings::fog)
      .field("fogColor", &RenderSettings::fogColor)
      .field("fogDensity", &RenderSettings::fogDensity)
      .field("skyTop", &RenderSettings::skyTop)
      .field("skyHorizon", &RenderSettings::skyHorizon)
      .field("skyGround", &RenderSettings::skyGround)
      .field("ambientSky", &RenderSettings::ambientSky)
      .field("ambientGround", &RenderSettings::ambientGround);
}

}  // namespace gs
