#pragma once
// Which parts of the screen the sky pass has to cover. Far enough below the horizon the sky is
// one flat colour (the ground colour, with no sun glow left in it), which the camera's clear
// already gives; a CPU rasteriser pays for every pixel the pass covers, even where the scene
// hides it, so the cells of a screen grid that lie wholly in that flat part are left out.
#include <vector>

#include "platform/core/math.h"

namespace gs {

struct SkyLook {
  Vec3 toSun{0, 1, 0};      // unit, from the eye towards the sun
  float sunBrightness = 1;  // the sun colour's largest channel
};

// Sine of the elevation at and below which the sky's colour is the ground colour to within
// half a colour step (the gradient ends 1/8 below the horizon, and the sun's glow must have faded
// too); -1 when no part of the sky is flat.
float flatSkyBelow(const SkyLook& look);

// Triangles (two per kept cell, in normalised device coordinates) of a columns x rows grid over
// the viewport, leaving out the cells whose four corners all look at or below `flatBelow`. That
// part of the sky is a convex cone, so a cell with its corners in it lies wholly in it.
void skyCells(const Mat4& inverseViewProjection, float flatBelow, int columns, int rows,
              std::vector<Vec2>& out);

}  // namespace gs
