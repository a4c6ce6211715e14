#pragma once
// A tight outline around a sprite's visible texels, so the UI blends fewer fully transparent
// pixels than the sprite's square would (a software rasteriser pays for every blended pixel).
#include <cstdint>
#include <vector>

#include "platform/core/math.h"

namespace gs {

// Points in the sprite's unit square: (0, 0) bottom-left, (1, 1) top-right.
struct SpriteOutline {
  std::vector<Vec2> outer;  // convex, counter-clockwise; empty = draw the whole square
  // Empty, or a convex polygon inside a transparent hole with one point on the ray from the
  // square's centre through each outer point: the band between the two is what is drawn.
  std::vector<Vec2> inner;
};

struct OutlineOptions {
  float margin = 1;  // texels around each visible texel (the bilinear filter reaches 0.5)
  // Outer points for a solid shape and for one with a hole (cutting the polygon to the square
  // may add a few): each point is one more triangle for the rasteriser to set up.
  int corners = 8;
  int ringCorners = 16;
  float minSaving = 0.15f;  // of the square's area, or the square is drawn
};

// alpha(x, y) of a w×h sprite, row 0 at the top; what the outline leaves out has alpha 0 within
// `margin` texels.
SpriteOutline outlineOf(const std::vector<uint8_t>& alpha, int w, int h, const OutlineOptions& opt = {});

// The outline as a triangle list in the unit square (a fan, or the band around the hole).
std::vector<Vec2> outlineTriangles(const SpriteOutline& o);

// The part of a sprite without a hole that can be drawn in its plain colour, with no texture
// read and the very same pixels: a convex polygon around the square's centre inside which every
// texel the bilinear filter reaches (within `margin`) is opaque white. `solid` is 1 for such a
// texel, row 0 at the top.
struct SpriteCore {
  // The outline (the square when it has none) with at least `corners` points, and the core with
  // one point on the ray from the centre through each of them: both empty when there is no core.
  SpriteOutline around;
  float area = 0;  // the core's share of the square
};
SpriteCore coreOf(const SpriteOutline& o, const std::vector<uint8_t>& solid, int w, int h,
                  const OutlineOptions& opt = {});

// The area of a convex polygon (counter-clockwise positive).
float polygonArea(const std::vector<Vec2>& poly);

}  // namespace gs
