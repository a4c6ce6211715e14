/*
 * Appends flat-shaded boxes and convex prisms to the caller's mesh, keeping what it already holds.
 * A prism is built in profile space first, then placed by a matrix such as the one from sideView.
 */
#include "game/world/MeshShapes.h"

#include <cmath>

namespace meshshapes {

using gs::Mat4;
using gs::Vec2;
using gs::Vec3;
using gs::Vec4;

void bar(gs::MeshData& m, const Vec3& a, const Vec3& b, float w, float d, const Vec4& c) {
  Vec3 dir = b - a;
  float len = glm::length(dir);
  if (len < 1e-4f) return;
  dir /= len;
  // A reference parallel to the bar would give a zero cross product and NaN axes, so steep bars
  // use x; a vertical bar then has w along z and d along x.
  Vec3 ref = std::abs(dir.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
  Vec3 x = glm::normalize(glm::cross(ref, dir)), y = glm::cross(dir, x);
  Mat4 at(Vec4(x, 0), Vec4(y, 0), Vec4(dir, 0), Vec4((a + b) * 0.5f, 1));
  m.append(gs::mesh::box({w, d, len}, c), at);
}

void prism(gs::MeshData& out, const std::vector<Vec2>& p, float z0, float z1, const Vec4& c,
           const Mat4& place) {
  gs::MeshData m;
  const size_t n = p.size();
  for (size_t i = 0; i < n; ++i) {
    Vec2 a = p[i], b = p[(i + 1) % n], e = b - a;
    if (glm::length(e) < 1e-5f) continue;
    // Outward for counter-clockwise points: a bottom edge (1, 0) gives (0, -1).
    Vec3 nrm = glm::normalize(Vec3(e.y, -e.x, 0));
    uint32_t v0 = m.addVertex({a.x, a.y, z0}, nrm, c), v1 = m.addVertex({b.x, b.y, z0}, nrm, c);
    uint32_t v2 = m.addVertex({b.x, b.y, z1}, nrm, c), v3 = m.addVertex({a.x, a.y, z1}, nrm, c);
    m.addQuad(v0, v1, v2, v3);
  }
  // The corners' average lies inside a convex profile, so a fan from it covers each cap.
  Vec2 mid(0);
  for (const Vec2& q : p) mid += q / static_cast<float>(n);
  for (float z : {z0, z1}) {
    const bool front = z == z1;
    Vec3 nrm(0, 0, front ? 1.0f : -1.0f);
    uint32_t centre = m.addVertex({mid.x, mid.y, z}, nrm, c);
    for (size_t i = 0; i < n; ++i) {
      uint32_t a = m.addVertex({p[i].x, p[i].y, z}, nrm, c);
      uint32_t b = m.addVertex({p[(i + 1) % n].x, p[(i + 1) % n].y, z}, nrm, c);
      if (front)
        m.addTriangle(centre, a, b);
      else
        m.addTriangle(centre, b, a);
    }
  }
  out.append(m, place);
}

// Swaps x and z, which mirrors (determinant -1): (2, 1, 0.5) goes to (0.5, 1, 2).
Mat4 sideView() { return Mat4(Vec4(0, 0, 1, 0), Vec4(0, 1, 0, 0), Vec4(1, 0, 0, 0), Vec4(0, 0, 0, 1)); }

}  // namespace meshshapes
