#pragma once
// A coloured picture: a plain rectangle ("white"), one of the built-in sprites, or a render
// texture (the minimap). Fill methods show a part of it for bars and gauges.
#include <string>

#include "platform/scene/scene.h"

namespace gs {

class Image : public Component {
  GS_COMPONENT(Image)
 public:
  Vec4 color{1, 1, 1, 1};
  std::string sprite = "white";  // a name from spriteNames()
  // "none", "horizontal" (origin 0 left, 1 right), "vertical" (0 bottom, 1 top),
  // "radial360" (0 bottom, 1 right, 2 top, 3 left).
  std::string fillMethod = "none";
  float fillAmount = 1;  // 0..1, clamped when drawn
  int fillOrigin = 0;
  bool fillClockwise = true;
  bool preserveAspect = false;  // fit the sprite's aspect inside the rectangle
  bool raycastTarget = true;    // takes pointer presses
  float borderScale = 1;        // canvas units per texel of a sliced sprite's border
  bool fillCenter = true;       // false: a sliced sprite leaves its centre cell out (a frame)
  int renderTarget = -1;        // >= 0: draws this render texture of the renderer instead
  bool mirrored = false;        // a render texture shown turned left for right, as a mirror shows it

  // Stores the amount clamped to 0..1.
  void setFillAmount(float f);
  float clampedFill() const;
  static void reflect(Reflector<Image>& r);
};

}  // namespace gs
