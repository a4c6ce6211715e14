// The road ribbon builder: a cross-section of strips swept along a polyline with mitred corners.
#include <algorithm>
#include <cmath>

#include "platform/render/mesh.h"

namespace gs::mesh {
namespace {

// Horizontal unit vector to the right of travel along d (+x when travelling along +z).
Vec3 rightOf(const Vec3& d) {
  Vec3 r(d.z, 0, -d.x);
  float len = glm::length(r);
  return len > 1e-6f ? r / len : Vec3(1, 0, 0);
}

struct Sweep {
  std::vector<Vec3> points;
  std::vector<Vec3> miter;  // right vector at each point, lengthened so strips keep their width
  std::vector<Vec3> segmentRight;
};

Sweep makeSweep(const std::vector<Vec3>& pts) {
  Sweep s;
  for (auto& p : pts)
    if (s.points.empty() || glm::length(p - s.points.back()) > 1e-4f) s.points.push_back(p);
  for (size_t i = 0; i + 1 < s.points.size(); ++i)
    s.segmentRight.push_back(rightOf(s.points[i + 1] - s.points[i]));
  for (size_t i = 0; i < s.points.size() && !s.segmentRight.empty(); ++i) {
    Vec3 a = s.segmentRight[i == 0 ? 0 : i - 1];
    Vec3 b = s.segmentRight[std::min(i, s.segmentRight.size() - 1)];
    Vec3 m = glm::normalize(a + b + Vec3(1e-6f, 0, 0));
    float cosHalf = std::max(glm::dot(m, a), 0.35f);  // sharp corners would spike far out
    s.miter.push_back(m / cosHalf);
  }
  return s;
}

// A horizontal strip between lateral offsets a < b (metres right of the centre line) at height y.
void strip(MeshData& m, const Sweep& s, float a, float b, float y, const Vec4& c) {
  Vec3 up(0, y, 0);
  for (size_t i = 0; i + 1 < s.points.size(); ++i) {
    const Vec3 &p0 = s.points[i], &p1 = s.points[i + 1];
    uint32_t v0 = m.addVertex(p0 + s.miter[i] * a + up, kUp, c);
    uint32_t v1 = m.addVertex(p1 + s.miter[i + 1] * a + up, kUp, c);
    uint32_t v2 = m.addVertex(p1 + s.miter[i + 1] * b + up, kUp, c);
    uint32_t v3 = m.addVertex(p0 + s.miter[i] * b + up, kUp, c);
    m.addQuad(v0, v1, v2, v3);
  }
}

// A vertical face at lateral offset o from y0 to y1, facing right (+1) or left (-1).
void wall(MeshData& m, const Sweep& s, float o, float y0, float y1, float facing, const Vec4& c) {
  for (size_t i = 0; i + 1 < s.points.size(); ++i) {
    Vec3 n = s.segmentRight[i] * facing;
    Vec3 b0 = s.points[i] + s.miter[i] * o, b1 = s.points[i + 1] + s.miter[i + 1] * o;
    uint32_t q0 = m.addVertex(b0 + Vec3(0, y0, 0), n, c);
    uint32_t q1 = m.addVertex(b0 + Vec3(0, y1, 0), n, c);
    uint32_t q2 = m.addVertex(b1 + Vec3(0, y1, 0), n, c);
    uint32_t q3 = m.addVertex(b1 + Vec3(0, y0, 0), n, c);
    if (facing > 0)
      m.addQuad(q0, q1, q2, q3);
    else
      m.addQuad(q3, q2, q1, q0);
  }
}

// Dashes of a lane divider at lateral offset o, counted along the whole polyline.
void dashes(MeshData& m, const Sweep& s, float o, const RoadStyle& st) {
  float period = st.dashLength + st.dashGap;
  if (st.dashLength <= 0 || period <= 0) return;
  float travelled = 0, hw = st.markingWidth * 0.5f;
  for (size_t i = 0; i + 1 < s.points.size(); ++i) {
    Vec3 p0 = s.points[i], d = s.points[i + 1] - p0;
    float len = glm::length(d);
    Vec3 dir = d / len, r = s.segmentRight[i];
    for (float k = std::floor(travelled / period) * period; k < travelled + len; k += period) {
      float from = std::max(k, travelled) - travelled,
            to = std::min(k + st.dashLength, travelled + len) - travelled;
      if (to <= from) continue;
      Vec3 a = p0 + dir * from + Vec3(0, st.markingLift, 0), b = p0 + dir * to + Vec3(0, st.markingLift, 0);
      uint32_t v0 = m.addVertex(a + r * (o - hw), kUp, st.marking);
      uint32_t v1 = m.addVertex(b + r * (o - hw), kUp, st.marking);
      uint32_t v2 = m.addVertex(b + r * (o + hw), kUp, st.marking);
      uint32_t v3 = m.addVertex(a + r * (o + hw), kUp, st.marking);
      m.addQuad(v0, v1, v2, v3);
    }
    travelled += len;
  }
}

}  // namespace

MeshData road(const std::vector<Vec3>& polyline, const RoadStyle& st) {
  MeshData m;
  Sweep s = makeSweep(polyline);
  if (s.points.size() < 2) return m;
  float hw = st.width * 0.5f, kerbOut = hw + st.kerbWidth, kh = st.kerbWidth > 0 ? st.kerbHeight : 0;
  strip(m, s, -hw, hw, 0, st.asphalt);
  for (float side : {1.f, -1.f}) {
    auto span = [&](float a, float b, float y, const Vec4& c) {
      strip(m, s, std::min(a, b), std::max(a, b), y, c);
    };
    if (st.kerbWidth > 0) {
      span(side * hw, side * kerbOut, kh, st.kerb);
      wall(m, s, side * hw, 0, kh, -side, st.kerb);
    }
    if (st.pavementWidth > 0) span(side * kerbOut, side * (kerbOut + st.pavementWidth), kh, st.pavement);
    float outer = kerbOut + std::max(st.pavementWidth, 0.f);
    if (kh > 0) wall(m, s, side * outer, 0, kh, side, st.pavement);
    if (st.edgeInset >= 0) {
      float o = side * (hw - st.edgeInset - st.markingWidth * 0.5f);
      span(o - st.markingWidth * 0.5f, o + st.markingWidth * 0.5f, st.markingLift, st.marking);
    }
  }
  for (int lane = 1; lane < st.lanes; ++lane)
    dashes(m, s, -hw + st.width * static_cast<float>(lane) / st.lanes, st);
  return m;
}

}  // namespace gs::mesh
