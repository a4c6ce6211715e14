/*
 * Registers the Image component, lists its fields by name for reflection and keeps its fill amount
 * in range.
 */
#include "platform/ui/image.h"

namespace gs {

GS_REGISTER(Image)

void Image::setFillAmount(float f) { fillAmount = clampf(f, 0, 1); }

// Clamps on reading too, because fillAmount is public and can be set without setFillAmount: a
// stored 1.4 comes back as 1.
float Image::clampedFill() const { return clampf(fillAmount, 0, 1); }

void Image::reflect(Reflector<Image>& r) {
  r.field("color", &Image::color)
      .field("sprite", &Image::sprite)
      .field("fillMethod", &Image::fillMethod)
      .field("fillAmount", &Image::fillAmount)
      .field("fillOrigin", &Image::fillOrigin)
      .field("fillClockwise", &Image::fillClockwise)
      .field("preserveAspect", &Image::preserveAspect)
      .field("raycastTarget", &Image::raycastTarget)
      .field("borderScale", &Image::borderScale)
      .field("fillCenter", &Image::fillCenter)
      .field("renderTarget", &Image::renderTarget)
      .field("mirrored", &Image::mirrored);
}

}  // namespace gs
