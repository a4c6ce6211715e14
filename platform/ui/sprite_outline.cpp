#include "platform/ui/sprite_outline.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace gs {
namespace {

using Poly = std::vector<Vec2>;

float cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

// Texel space: x right, y up, texel (x, row) covers [x, x+1] × [h-1-row, h-row].
struct Texels {
  const std::vector<uint8_t>& alpha;
  int w, h;
  bool visible(int x, int row) const { return alpha[size_t(row) * w + x] > 0; }
};

// The corners of every row's first and last visible texel, grown by the margin.
Poly rowCorners(const Texels& t, float m) {
  Poly pts;
  for (int row = 0; row < t.h; ++row) {
    int lo = 0, hi = t.w - 1;
    while (lo < t.w && !t.visible(lo, row)) ++lo;
    if (lo == t.w) continue;
    while (!t.visible(hi, row)) --hi;
    float y0 = float(t.h - 1 - row) - m, y1 = float(t.h - row) + m;
    for (float x : {float(lo) - m, float(hi + 1) + m}) {
      pts.push_back({x, y0});
      pts.push_back({x, y1});
    }
  }
  return pts;
}

// Counter-clockwise, without collinear points (Andrew's monotone chain).
Poly convexHull(Poly pts) {
  std::sort(pts.begin(), pts.end(), [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
  if (pts.size() < 3) return pts;
  Poly hull(2 * pts.size());
  size_t k = 0;
  auto push = [&](Vec2 p, size_t floor) {
    while (k >= floor && cross(hull[k - 1] - hull[k - 2], p - hull[k - 2]) <= 0) --k;
    hull[k++] = p;
  };
  for (Vec2 p : pts) push(p, 2);
  for (size_t i = pts.size() - 1, lower = k + 1; i-- > 0;) push(pts[i], lower);
  hull.resize(k - 1);
  return hull;
}

// Drops edges, each time the one whose two neighbours, extended to meet, add the least area,
// until at most `corners` points are left: the result still holds the whole polygon.
Poly simplify(Poly p, int corners) {
  while (p.size() > size_t(std::max(corners, 3))) {
    size_t n = p.size(), best = n;
    float bestArea = std::numeric_limits<float>::max();
    Vec2 bestPoint{0};
    for (size_t i = 0; i < n; ++i) {
      Vec2 a = p[(i + n - 1) % n], b = p[i], c = p[(i + 1) % n], d = p[(i + 2) % n];
      Vec2 d0 = b - a, d1 = d - c;
      float den = cross(d0, d1);
      if (den <= 1e-6f) continue;  // the neighbours do not meet beyond this edge
      Vec2 x = b + d0 * (cross(c - b, d1) / den);
      float area = 0.5f * std::abs(cross(x - b, c - b));
      if (area < bestArea) bestArea = area, best = i, bestPoint = x;
    }
    if (best == n) break;
    p[best] = bestPoint;
    p.erase(p.begin() + long((best + 1) % n));
  }
  return p;
}

// Keeps the part of a convex polygon where dot(p, n) <= d.
Poly clip(const Poly& poly, Vec2 n, float d) {
  Poly out;
  for (size_t i = 0; i < poly.size(); ++i) {
    Vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
    float da = glm::dot(a, n) - d, db = glm::dot(b, n) - d;
    if (da <= 0) out.push_back(a);
    if ((da < 0 && db > 0) || (da > 0 && db < 0)) out.push_back(a + (b - a) * (da / (da - db)));
  }
  return out;
}

Poly clipToSquare(Poly p, int w, int h) {
  p = clip(p, {-1, 0}, 0);
  p = clip(p, {1, 0}, float(w));
  p = clip(p, {0, -1}, 0);
  p = clip(p, {0, 1}, float(h));
  return convexHull(p);  // drops the points clipping made twice or in line
}

// The distance from c to the nearest grown visible texel (0 if c lies on one).
// (With the mask inverted: to the nearest texel that is not visible.)
float clearRadius(const Texels& t, Vec2 c, float m) {
  float best = std::numeric_limits<float>::max();
  for (int row = 0; row < t.h; ++row)
    for (int x = 0; x < t.w; ++x) {
      if (!t.visible(x, row)) continue;
      Vec2 lo{float(x) - m, float(t.h - 1 - row) - m}, hi = lo + Vec2(1 + 2 * m);
      best = std::min(best, glm::length(glm::max(glm::max(lo - c, c - hi), Vec2(0))));
    }
  return best;
}

bool strictlyInside(const Poly& p, Vec2 c) {
  for (size_t i = 0; i < p.size(); ++i)
    if (cross(p[(i + 1) % p.size()] - p[i], c - p[i]) <= 0) return false;
  return p.size() >= 3;
}

// Splits the widest wedges (seen from c) until there are `count` points, so that a hole's
// polygon, which has a point on each point's ray, follows a round hole.
Poly refine(Poly p, Vec2 c, size_t count) {
  while (p.size() < count) {
    size_t best = 0;
    float widest = -1;
    for (size_t i = 0; i < p.size(); ++i) {
      Vec2 a = p[i] - c, b = p[(i + 1) % p.size()] - c;
      float angle = std::atan2(cross(a, b), glm::dot(a, b));
      if (angle > widest) widest = angle, best = i;
    }
    Vec2 a = p[best], e = p[(best + 1) % p.size()] - a;
    Vec2 dir = glm::normalize(a - c) + glm::normalize(a + e - c);
    p.insert(p.begin() + long(best + 1), a + e * (cross(c - a, dir) / cross(e, dir)));
  }
  return p;
}

// One point on the ray from c through each outer point, at distance r: a polygon inside the
// disc of radius r, which holds no visible texel.
Poly innerPoints(const Poly& outer, Vec2 c, float r) {
  Poly inner;
  for (Vec2 o : outer) inner.push_back(c + glm::normalize(o - c) * r);
  return inner;
}

Poly toUnit(Poly p, int w, int h) {
  for (Vec2& q : p) q /= Vec2(float(w), float(h));
  return p;
}

}  // namespace

float polygonArea(const Poly& p) {
  float a = 0;
  for (size_t i = 0; i < p.size(); ++i) a += cross(p[i], p[(i + 1) % p.size()]);
  return a * 0.5f;
}

SpriteOutline outlineOf(const std::vector<uint8_t>& alpha, int w, int h, const OutlineOptions& opt) {
  SpriteOutline out;
  Texels t{alpha, w, h};
  Poly hull = convexHull(rowCorners(t, opt.margin));
  if (hull.size() < 3) return out;
  float square = float(w * h);
  Poly solid = clipToSquare(simplify(hull, opt.corners), w, h);
  float best = polygonArea(solid);
  Vec2 c{w * 0.5f, h * 0.5f};
  // Just inside the clear disc, so float rounding cannot put a visible texel's edge in the hole.
  float r = clearRadius(t, c, opt.margin) - 0.01f;
  if (r > 0 && strictlyInside(hull, c)) {
    Poly ringOuter = refine(clipToSquare(simplify(hull, opt.ringCorners), w, h), c, size_t(opt.ringCorners));
    Poly ringInner = innerPoints(ringOuter, c, r);
    float band = polygonArea(ringOuter) - polygonArea(ringInner);
    if (best - band >= opt.minSaving * square) {
      out.outer = toUnit(ringOuter, w, h);
      out.inner = toUnit(ringInner, w, h);
      return out;
    }
  }
  if (square - best >= opt.minSaving * square) out.outer = toUnit(solid, w, h);
  return out;
}

SpriteCore coreOf(const SpriteOutline& o, const std::vector<uint8_t>& solid, int w, int h,
                  const OutlineOptions& opt) {
  SpriteCore out;
  if (!o.inner.empty()) return out;  // the middle is a hole
  std::vector<uint8_t> patchy(solid.size());
  for (size_t i = 0; i < solid.size(); ++i) patchy[i] = solid[i] ? 0 : 1;
  Vec2 c{w * 0.5f, h * 0.5f};
  // Beyond the square lie the atlas's transparent gaps.
  float edge = std::min(c.x, c.y) - opt.margin;
  float r = std::min(clearRadius({patchy, w, h}, c, opt.margin), edge) - 0.01f;
  if (r <= 0) return out;
  Poly outer;
  if (o.outer.empty())
    outer = {{0, 0}, {float(w), 0}, {float(w), float(h)}, {0, float(h)}};
  else
    for (Vec2 p : o.outer) outer.push_back(p * Vec2(float(w), float(h)));
  outer = refine(outer, c, std::max(outer.size(), size_t(opt.corners)));
  Poly core = innerPoints(outer, c, r);
  out.around.outer = toUnit(outer, w, h);
  out.around.inner = toUnit(core, w, h);
  out.area = polygonArea(out.around.inner);
  return out;
}

std::vector<Vec2> outlineTriangles(const SpriteOutline& o) {
  std::vector<Vec2> tris;
  const Poly &out = o.outer, &in = o.inner;
  size_t n = out.size();
  if (in.empty()) {
    for (size_t i = 1; i + 1 < n; ++i) tris.insert(tris.end(), {out[0], out[i], out[i + 1]});
    return tris;
  }
  // Each outer edge and the inner points on the same two rays make a quad inside that wedge;
  // split it along the diagonal that lies inside it.
  for (size_t k = 0; k < n; ++k) {
    Vec2 a = out[k], b = out[(k + 1) % n], c = in[(k + 1) % n], d = in[k];  // counter-clockwise
    if (cross(b - a, c - a) > 0 && cross(c - a, d - a) > 0)
      tris.insert(tris.end(), {a, b, c, a, c, d});
    else
      tris.insert(tris.end(), {a, b, d, b, c, d});
  }
  return tris;
}

}  // namespace gs
