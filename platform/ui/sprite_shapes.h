#pragma once
// Signed distances of simple 2D shapes (negative inside) and a coverage painter, used to draw
// the built-in sprites with smooth edges.
#include <algorithm>
#include <cmath>

#include "platform/core/math.h"

namespace gs::shapes {

inline float circle(Vec2 p, Vec2 c, float r) { return glm::length(p - c) - r; }

inline float box(Vec2 p, Vec2 c, Vec2 half, float r = 0) {
  Vec2 q = glm::abs(p - c) - half + Vec2(r);
  return glm::length(glm::max(q, Vec2(0))) + std::min(std::max(q.x, q.y), 0.f) - r;
}

inline float segment(Vec2 p, Vec2 a, Vec2 b, float halfWidth) {
  Vec2 pa = p - a, ba = b - a;
  float h = std::clamp(glm::dot(pa, ba) / std::max(glm::dot(ba, ba), 1e-9f), 0.f, 1.f);
  return glm::length(pa - ba * h) - halfWidth;
}

inline float cross2(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

inline float triangle(Vec2 p, Vec2 p0, Vec2 p1, Vec2 p2) {
  Vec2 e0 = p1 - p0, e1 = p2 - p1, e2 = p0 - p2;
  Vec2 v0 = p - p0, v1 = p - p1, v2 = p - p2;
  auto proj = [](Vec2 v, Vec2 e) { return v - e * std::clamp(glm::dot(v, e) / glm::dot(e, e), 0.f, 1.f); };
  Vec2 pq0 = proj(v0, e0), pq1 = proj(v1, e1), pq2 = proj(v2, e2);
  float s = cross2(e0, e2) > 0 ? 1.f : -1.f;
  Vec2 d = glm::min(
      glm::min(Vec2(glm::dot(pq0, pq0), s * cross2(v0, e0)), Vec2(glm::dot(pq1, pq1), s * cross2(v1, e1))),
      Vec2(glm::dot(pq2, pq2), s * cross2(v2, e2)));
  return -std::sqrt(d.x) * (d.y > 0 ? 1.f : -1.f);
}

// A stroke of half-width t along a circle arc centred on angle `mid` (radians) spanning ±half.
inline float arc(Vec2 p, Vec2 c, float r, float t, float mid, float half) {
  Vec2 q = p - c;
  float a = std::atan2(q.y, q.x) - mid;
  a = std::remainder(a, 2 * glm::pi<float>());
  if (std::abs(a) <= half) return std::abs(glm::length(q) - r) - t;
  float end = mid + (a > 0 ? half : -half);
  return glm::length(q - r * Vec2(std::cos(end), std::sin(end))) - t;
}

inline float ring(Vec2 p, Vec2 c, float r, float t) { return std::abs(glm::length(p - c) - r) - t; }

inline Vec2 rotate(Vec2 p, float radians) {
  float c = std::cos(radians), s = std::sin(radians);
  return {c * p.x - s * p.y, s * p.x + c * p.y};
}

inline float unite(float a, float b) { return std::min(a, b); }
inline float subtract(float a, float b) { return std::max(a, -b); }

// Grey level and alpha built up shape by shape; `px` is the texel size in shape units.
struct Painter {
  float px = 1;
  float grey = 1;
  float alpha = 0;
  float cover(float d) const { return std::clamp(0.5f - d / px, 0.f, 1.f); }
  void fill(float d, float g = 1) {
    float c = cover(d);
    float a = c + alpha * (1 - c);
    if (a > 0) grey = (g * c + grey * alpha * (1 - c)) / a;
    alpha = a;
  }
  void cut(float d) { alpha *= 1 - cover(d); }
};

}  // namespace gs::shapes
