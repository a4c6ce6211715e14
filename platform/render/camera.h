#pragma once
// A view of the scene from its object's pose (looking along +z). Cameras draw in depth order;
// one with a renderTargetId draws into a texture that UI batches show by that id (the minimap).
#include <string>

#include "platform/scene/reflect.h"

namespace gs {

class Camera : public Component {
  GS_COMPONENT(Camera)
 public:
  float fieldOfView = 60;  // vertical, degrees
  float nearClip = 0.3f;   // metres
  float farClip = 1000;
  bool orthographic = false;
  float orthographicSize = 50;  // half the visible height, metres
  int depth = 0;                // lower draws first
  Vec4 viewport{0, 0, 1, 1};    // x, y, width, height as fractions of the target, origin bottom-left
  std::string clear = "sky";    // "sky", "color", "depth" (keeps colour) or "none"
  Vec4 backgroundColor{0.45f, 0.6f, 0.8f, 1};
  int renderTargetId = -1;  // >= 0 draws into that texture instead of the window
  int renderTargetWidth = 512;
  int renderTargetHeight = 512;
  int cullingMask = -1;  // bit n draws renderers of layer n
  bool fog = true;
  bool shadows = true;  // receives the shadow map
  bool rain = true;     // shows an active rain effect
  // A texture camera on a CPU rasteriser redraws every refreshInterval frames (0: every other
  // frame), on the frames where (frame + refreshPhase) is a multiple of it, so that several
  // small views (the mirrors) can take turns; on a GPU it redraws every frame.
  int refreshInterval = 0;
  int refreshPhase = 0;

  Mat4 viewMatrix() const;
  // aspect = width / height of the pixels this camera covers.
  Mat4 projectionMatrix(float aspect) const;
  bool drawsLayer(int layer) const { return (cullingMask >> (layer & 31)) & 1; }

  static void reflect(Reflector<Camera>& r);
};

}  // namespace gs
