#pragma once
// Rectangles and the 2D affine maps the UI lays out with (canvas units to window pixels).
#include <algorithm>
#include <array>

#include "platform/core/math.h"

namespace gs {

struct UiRect {
  Vec2 min{0};
  Vec2 max{0};
  Vec2 size() const { return max - min; }
  Vec2 center() const { return (min + max) * 0.5f; }
  bool contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

// p' = t + x * p.x + y * p.y
struct Affine2 {
  Vec2 x{1, 0};
  Vec2 y{0, 1};
  Vec2 t{0, 0};
  Vec2 apply(Vec2 p) const { return t + x * p.x + y * p.y; }
  Affine2 operator*(const Affine2& o) const {
    return {x * o.x.x + y * o.x.y, x * o.y.x + y * o.y.y, apply(o.t)};
  }
  float determinant() const { return x.x * y.y - x.y * y.x; }
  Affine2 inverse() const {
    float d = determinant();
    if (d == 0) return {Vec2(0), Vec2(0), Vec2(0)};
    Affine2 inv{{y.y / d, -x.y / d}, {-y.x / d, x.x / d}, {0, 0}};
    inv.t = -(inv.x * t.x + inv.y * t.y);
    return inv;
  }
  // Window pixels per canvas unit along the local x axis.
  float scaleX() const { return glm::length(x); }
};

inline std::array<Vec2, 4> corners(const UiRect& r) {
  return {r.min, Vec2(r.min.x, r.max.y), r.max, Vec2(r.max.x, r.min.y)};
}

inline UiRect boundsOf(const std::array<Vec2, 4>& pts) {
  UiRect b{pts[0], pts[0]};
  for (auto& p : pts) {
    b.min = glm::min(b.min, p);
    b.max = glm::max(b.max, p);
  }
  return b;
}

}  // namespace gs
