#pragma once
// What the UI hands the renderer each frame: textured, coloured triangles in window pixels
// (origin top-left), in back-to-front order, grouped into batches that share a texture.
//
// Drawing it: one pass after the 3D scene, depth test and face culling off, blending
// SRC_ALPHA / ONE_MINUS_SRC_ALPHA (the textures hold straight, not premultiplied, alpha), an
// orthographic projection of the window size, output = texture(uv) * color. The textures are
// RGBA8 with row 0 at the top (uv v grows downward; upload rows as they are and sample with
// linear filtering and clamp-to-edge). Slot 0 is the sprite atlas, slot 1 the glyph atlas; the
// glyph atlas grows while new text sizes appear, so re-upload a slot whenever its `version`
// changes. A batch with renderTarget >= 0 samples that render texture of the renderer (the
// minimap) with GL's bottom-up v, which the UI already accounts for.
#include <cstdint>
#include <vector>

#include "platform/core/math.h"

namespace gs {

struct UiVertex {
  Vec2 position;  // window pixels
  Vec2 uv;
  Vec4 color;  // multiplied with the texture (white texel for untextured shapes)
};

// A CPU-side RGBA8 image the renderer uploads once per `version` change.
struct UiTexture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
  uint32_t version = 0;
};

struct UiBatch {
  int texture = -1;  // index into UiDrawList::textures, -1 = plain colour
  uint32_t first = 0;
  uint32_t count = 0;  // vertices, a multiple of 3
  // A render texture (the minimap) drawn instead of a UI texture when >= 0.
  int renderTarget = -1;
};

struct UiDrawList {
  std::vector<UiVertex> vertices;
  std::vector<UiBatch> batches;
  std::vector<const UiTexture*> textures;
  // Goes up whenever the list is made again; the same number means the same triangles, so the
  // renderer keeps what it uploaded.
  uint64_t version = 0;
  void clear() {
    vertices.clear();
    batches.clear();
    textures.clear();
  }
};

}  // namespace gs
