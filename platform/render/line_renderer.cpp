/*
 * Turns a list of points into a ribbon mesh, two vertices per point and one quad per gap, and
 * guards indexed access to those points. The renderer calls buildRibbon with the eye of the camera
 * being drawn, so a camera-facing ribbon is built anew for each view. reflect exposes the settings
 * under string names.
 */
#include "platform/render/line_renderer.h"

#include <algorithm>

namespace gs {

GS_REGISTER(LineRenderer)

void LineRenderer::setPosition(int i, const Vec3& p) {
  if (i >= 0 && i < positionCount()) points[static_cast<size_t>(i)] = p;
}

Vec3 LineRenderer::position(int i) const {
  return i >= 0 && i < positionCount() ? points[static_cast<size_t>(i)] : Vec3(0);
}

void LineRenderer::buildRibbon(const Vec3& eye, MeshData& out) const {
  if (points.size() < 2) return;
  std::vector<Vec3> world;
  for (auto& p : points) world.push_back((useWorldSpace ? p : object().transformPoint(p)) + Vec3(0, lift, 0));
  const size_t n = world.size();
  uint32_t prevL = 0, prevR = 0;
  float total = 0, along = 0;
  for (size_t i = 0; i + 1 < n; ++i) total += glm::length(world[i + 1] - world[i]);
  for (size_t i = 0; i < n; ++i) {
    // The neighbours on both sides give the direction at a corner, so adjoining quads share one
    // slanted edge; an end point uses its single segment.
    Vec3 tangent = world[std::min(i + 1, n - 1)] - world[i == 0 ? 0 : i - 1];
    if (glm::length(tangent) < 1e-6f) tangent = Vec3(0, 0, 1);
    Vec3 side = flat ? Vec3(tangent.z, 0, -tangent.x) : glm::cross(eye - world[i], tangent);
    side = glm::length(side) < 1e-6f ? Vec3(1, 0, 0) : glm::normalize(side);
    if (i > 0) along += glm::length(world[i] - world[i - 1]);
    // Width follows length, not point index: from 0.5 to 1.5 m, a point halfway along has t 0.5
    // and half width 0.5. If the points all coincide, t stays 0.
    float t = total > 0 ? along / total : 0;
    float half = (startWidth + (endWidth - startWidth) * t) * 0.5f;
    uint32_t l = out.addVertex(world[i] - side * half, kUp, color);
    uint32_t r = out.addVertex(world[i] + side * half, kUp, color);
    if (i > 0) out.addQuad(prevL, l, r, prevR);
    prevL = l, prevR = r;
  }
}

void LineRenderer::reflect(Reflector<LineRenderer>& r) {
  r.field("points", &LineRenderer::points)
      .field("startWidth", &LineRenderer::startWidth)
      .field("endWidth", &LineRenderer::endWidth)
      .field("color", &LineRenderer::color)
      .field("flat", &LineRenderer::flat)
      .field("lift", &LineRenderer::lift)
      .field("useWorldSpace", &LineRenderer::useWorldSpace)
      .field("visible", &LineRenderer::visible)
      .field("layer", &LineRenderer::layer)
      .field("onTop", &LineRenderer::onTop);
}

}  // namespace gs
