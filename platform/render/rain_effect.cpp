/*
 * Registers the rain component and lists its tunable values by name; the renderer reads them each
 * frame to draw the streaks.
 */
#include "platform/render/rain_effect.h"

namespace gs {

GS_REGISTER(RainEffect)

void RainEffect::reflect(Reflector<RainEffect>& r) {
  r.field("raining", &RainEffect::raining)
      .field("dropCount", &RainEffect::dropCount)
      .field("radius", &RainEffect::radius)
      .field("height", &RainEffect::height)
      .field("fallSpeed", &RainEffect::fallSpeed)
      .field("streakLength", &RainEffect::streakLength)
      .field("color", &RainEffect::color);
}

}  // namespace gs
