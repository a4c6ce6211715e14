/*
 * Plane geometry on [x, z] points, with headings in degrees where 0 looks along +z and 90 along
 * +x. The segment functions build on one another: distance to a polyline or between two segments
 * comes down to clamped point projections, with a crossing test for the case those miss.
 * Rectangles are four corners in the order rectCorners gives them, and the overlap, containment
 * and distance tests work on those corners.
 */
#include "game/content/Geometry2D.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;

float cross(const gs::Vec2& a, const gs::Vec2& b) { return a.x * b.y - a.y * b.x; }

}  // namespace

gs::Vec2 headingDir(float h) { return {std::sin(h * kDegToRad), std::cos(h * kDegToRad)}; }
gs::Vec2 rightOf(float h) { return headingDir(h + 90.0f); }

// x goes first into atan2 because headings are measured from +z: from (0,0) to (1,0) gives 90, to
// (-1,0) gives -90, which becomes 270. Two equal points give 0.
float headingOf(const gs::Vec2& from, const gs::Vec2& to) {
  float h = std::atan2(to.x - from.x, to.y - from.y) / kDegToRad;
  return h < 0 ? h + 360.0f : h;
}

// Takes the short way round: 350 and 10 differ by 340, which is returned as 20.
float headingDelta(float a, float b) {
  float d = std::fmod(std::fabs(a - b), 360.0f);
  return d > 180.0f ? 360.0f - d : d;
}

float segmentDistance(const gs::Vec2& p, const gs::Vec2& a, const gs::Vec2& b) {
  gs::Vec2 ab = b - a;
  float l2 = glm::dot(ab, ab);
  // A segment of no length would divide by zero, so t stays 0 and the distance is to point a.
  float t = l2 > 0 ? std::clamp(glm::dot(p - a, ab) / l2, 0.0f, 1.0f) : 0.0f;
  return glm::distance(p, a + ab * t);
}

bool segmentsCross(const gs::Vec2& a, const gs::Vec2& b, const gs::Vec2& c, const gs::Vec2& d) {
  float d1 = cross(b - a, c - a), d2 = cross(b - a, d - a);
  float d3 = cross(d - c, a - c), d4 = cross(d - c, b - c);
  // Segments cross when each has the other's ends on opposite sides. Overlapping segments on one
  // line give zeros throughout and count as not crossing; segmentsDistance still gets their
  // distance from the end points.
  return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0));
}

float segmentsDistance(const gs::Vec2& a, const gs::Vec2& b, const gs::Vec2& c, const gs::Vec2& d) {
  if (segmentsCross(a, b, c, d)) return 0;
  return std::min({segmentDistance(a, c, d), segmentDistance(b, c, d), segmentDistance(c, a, b),
                   segmentDistance(d, a, b)});
}

// With fewer than two points the default hit comes back, with segment -1 and distance 1e30. On a
// tie the earlier segment wins.
PolylineHit nearestOnPolyline(const gs::Vec2& p, const std::vector<gs::Vec2>& pts) {
  PolylineHit hit;
  float walked = 0;
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    gs::Vec2 ab = pts[i + 1] - pts[i];
    float len = glm::length(ab);
    float t = len > 0 ? std::clamp(glm::dot(p - pts[i], ab) / (len * len), 0.0f, 1.0f) : 0.0f;
    float d = glm::distance(p, pts[i] + ab * t);
    if (d < hit.distance)
      hit = {d, static_cast<int>(i), walked + len * t, headingOf(pts[i], pts[i + 1]), pts[i] + ab * t};
    walked += len;
  }
  return hit;
}

Rect2 rectCorners(const gs::Vec2& c, const gs::Vec2& size, float h) {
  gs::Vec2 f = headingDir(h) * (size.y * 0.5f), r = rightOf(h) * (size.x * 0.5f);
  // At heading 0, centre (0,0) and size (2,4) this gives (-1,-2), (1,-2), (1,2), (-1,2).
  // pointInRect depends on this turning direction; reversed corners would put inside points
  // outside.
  return {c - r - f, c + r - f, c + r + f, c - r + f};
}

bool rectsOverlap(const Rect2& a, const Rect2& b) {
  // Separating axes: the two edge directions of each rectangle.
  for (const Rect2* r : {&a, &b}) {
    for (int e = 0; e < 2; ++e) {
      gs::Vec2 edge = (*r)[e + 1] - (*r)[e];
      gs::Vec2 axis{-edge.y, edge.x};
      float amin = 1e30f, amax = -1e30f, bmin = 1e30f, bmax = -1e30f;
      for (auto& p : a) amin = std::min(amin, glm::dot(p, axis)), amax = std::max(amax, glm::dot(p, axis));
      for (auto& p : b) bmin = std::min(bmin, glm::dot(p, axis)), bmax = std::max(bmax, glm::dot(p, axis));
      // Rectangles that only touch do not overlap, and one with a side of 0 overlaps nothing,
      // since its zero axis projects everything to 0.
      if (amax <= bmin || bmax <= amin) return false;
    }
  }
  return true;
}

bool pointInRect(const gs::Vec2& p, const Rect2& r) {
  for (int i = 0; i < 4; ++i)
    if (cross(r[(i + 1) % 4] - r[i], p - r[i]) < 0) return false;
  return true;
}

float rectPolylineDistance(const Rect2& r, const std::vector<gs::Vec2>& pts) {
  float best = 1e30f;
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    // A segment wholly inside crosses no edge and would otherwise get its distance to the nearest
    // edge instead of 0.
    if (pointInRect(pts[i], r) || pointInRect(pts[i + 1], r)) return 0;
    for (int e = 0; e < 4; ++e)
      best = std::min(best, segmentsDistance(pts[i], pts[i + 1], r[e], r[(e + 1) % 4]));
  }
  return best;
}
