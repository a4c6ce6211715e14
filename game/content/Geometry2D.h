#pragma once
// Ground-plane geometry for content checks and the navigation input: points are [x, z].
#include <array>
#include <vector>

#include "platform/core/math.h"

using Rect2 = std::array<gs::Vec2, 4>;

// Forward direction of a heading in degrees: (sin h, cos h).
gs::Vec2 headingDir(float headingDeg);
gs::Vec2 rightOf(float headingDeg);
// The right of a forward direction on the ground: (f.z, -f.x).
inline gs::Vec2 rightOf(gs::Vec2 forward) { return {forward.y, -forward.x}; }
float headingOf(const gs::Vec2& from, const gs::Vec2& to);
// Smallest angle between two headings, 0..180 degrees.
float headingDelta(float a, float b);

float segmentDistance(const gs::Vec2& p, const gs::Vec2& a, const gs::Vec2& b);
float segmentsDistance(const gs::Vec2& a, const gs::Vec2& b, const gs::Vec2& c, const gs::Vec2& d);
bool segmentsCross(const gs::Vec2& a, const gs::Vec2& b, const gs::Vec2& c, const gs::Vec2& d);

struct PolylineHit {
  float distance = 1e30f;
  int segment = -1;
  float along = 0;    // metres from the first point
  float heading = 0;  // of the nearest segment
  gs::Vec2 point{0, 0};
};
PolylineHit nearestOnPolyline(const gs::Vec2& p, const std::vector<gs::Vec2>& pts);

// Corners of a rectangle of size (width along local x, depth along local z) turned by heading.
Rect2 rectCorners(const gs::Vec2& centre, const gs::Vec2& size, float headingDeg);
bool rectsOverlap(const Rect2& a, const Rect2& b);
bool pointInRect(const gs::Vec2& p, const Rect2& r);
// 0 when the polyline touches or enters the rectangle.
float rectPolylineDistance(const Rect2& r, const std::vector<gs::Vec2>& pts);
