/*
 * Builds and edits indexed triangle meshes. The shape functions and the edge splitter add geometry
 * through addVertex(), which keeps positions, normals and colours equally long and the bounds up
 * to date, and then refer to vertices by the index it returns. Winding matters throughout: faces
 * are ordered to agree with their normals, and append() and the splitter preserve that. Splitting
 * works on a copy, so the source mesh stays as it was.
 */
#include "platform/render/mesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <unordered_map>

namespace gs {

uint32_t MeshData::addVertex(const Vec3& p, const Vec3& n, const Vec4& c) {
  // The first vertex sets the bounds outright; otherwise they would also take in whatever point
  // they held before.
  if (positions.empty()) {
    boundsMin = boundsMax = p;
  } else {
    boundsMin = glm::min(boundsMin, p);
    boundsMax = glm::max(boundsMax, p);
  }
  positions.push_back(p);
  normals.push_back(n);
  colors.push_back(c);
  return static_cast<uint32_t>(positions.size() - 1);
}

void MeshData::addTriangle(uint32_t a, uint32_t b, uint32_t c) { indices.insert(indices.end(), {a, b, c}); }

// The corners must run around the edge in order, as the quad is cut along the diagonal from a to
// c.
void MeshData::addQuad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  addTriangle(a, b, c);
  addTriangle(a, c, d);
}

// `other` must be a different mesh, since the loop tests its size while this one grows, and it
// needs a normal and a colour for each position.
void MeshData::append(const MeshData& other, const Mat4& transform, const Vec4& tint) {
  glm::mat3 linear(transform);
  // The inverse transpose keeps normals perpendicular to their faces under uneven scale, where the
  // plain matrix would tilt them.
  glm::mat3 normalMatrix = glm::transpose(glm::inverse(linear));
  bool mirrored = glm::determinant(linear) < 0;
  // Taken before any vertex is added: with 4 vertices already here, index 2 of `other` becomes 6.
  auto base = static_cast<uint32_t>(positions.size());
  for (size_t i = 0; i < other.positions.size(); ++i) {
    Vec3 p = Vec3(transform * Vec4(other.positions[i], 1));
    Vec3 n = glm::normalize(normalMatrix * other.normals[i]);
    addVertex(p, n, other.colors[i] * tint);
  }
  for (size_t i = 0; i + 2 < other.indices.size(); i += 3) {
    uint32_t a = base + other.indices[i], b = base + other.indices[i + 1], c = base + other.indices[i + 2];
    // A mirroring transform reverses the winding, so two corners are swapped to keep the front
    // outside.
    if (mirrored) std::swap(b, c);
    addTriangle(a, b, c);
  }
}

// Needed after positions are changed directly, as addVertex() can only widen the bounds.
void MeshData::recomputeBounds() {
  if (positions.empty()) {
    boundsMin = boundsMax = Vec3(0);
    return;
  }
  boundsMin = boundsMax = positions.front();
  for (auto& p : positions) {
    boundsMin = glm::min(boundsMin, p);
    boundsMax = glm::max(boundsMax, p);
  }
}

namespace mesh {
namespace {

constexpr float kPi = 3.14159265358979f;

// A flat quad centred on c spanning ±u and ±v, with cross(u, v) along its normal.
void face(MeshData& m, const Vec3& c, const Vec3& u, const Vec3& v, const Vec4& color) {
  Vec3 n = glm::normalize(glm::cross(u, v));
  uint32_t a = m.addVertex(c - u - v, n, color);
  uint32_t b = m.addVertex(c + u - v, n, color);
  uint32_t d = m.addVertex(c + u + v, n, color);
  uint32_t e = m.addVertex(c - u + v, n, color);
  m.addQuad(a, b, d, e);
}

struct LatheRow {
  float theta;    // 0 at the top pole, pi at the bottom
  float yOffset;  // capsules lift the upper half and lower the lower half
};

// Surfaces of revolution around y: a sphere is one set of rows, a capsule two halves apart.
MeshData lathe(const std::vector<LatheRow>& rows, float radius, int segments, const Vec4& color) {
  MeshData m;
  segments = std::max(segments, 3);
  // The last column repeats the first one's place at the full turn, so 8 segments take 9 vertices
  // a row and no index has to wrap.
  const auto cols = static_cast<uint32_t>(segments + 1);
  for (auto& row : rows) {
    for (int i = 0; i <= segments; ++i) {
      float phi = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
      Vec3 n(std::sin(row.theta) * std::cos(phi), std::cos(row.theta), std::sin(row.theta) * std::sin(phi));
      m.addVertex(n * radius + Vec3(0, row.yOffset, 0), n, color);
    }
  }
  // Both callers pass at least three rows, the first and last being poles, so the top and bottom
  // bands are different ones.
  auto last = static_cast<uint32_t>(rows.size() - 1);
  for (uint32_t j = 0; j < last; ++j) {
    for (uint32_t i = 0; i < static_cast<uint32_t>(segments); ++i) {
      // a and b lie on the upper row, d and c below them. With 9 columns, row 1 and column 2 give
      // a = 11, b = 12, c = 21, d = 20.
      uint32_t a = j * cols + i, b = a + 1, c = a + cols + 1, d = a + cols;
      if (j == 0)
        m.addTriangle(a, c, d);  // the top pole: one triangle, the other has no area
      else if (j + 1 == last)
        m.addTriangle(a, b, c);
      else
        m.addQuad(a, b, c, d);
    }
  }
  return m;
}

}  // namespace

MeshData box(const Vec3& size, const Vec4& color) {
  MeshData m;
  Vec3 h = size * 0.5f;
  // Each call passes the two half axes whose cross product points outward, for example y and z for
  // the +x face. The faces share no vertices, which keeps the edges hard.
  Vec3 x(h.x, 0, 0), y(0, h.y, 0), z(0, 0, h.z);
  face(m, x, y, z, color);
  face(m, -x, z, y, color);
  face(m, y, z, x, color);
  face(m, -y, x, z, color);
  face(m, z, x, y, color);
  face(m, -z, y, x, color);
  return m;
}

MeshData cylinder(float radius, float height, int segments, const Vec4& color) {
  MeshData m;
  segments = std::max(segments, 3);
  float h = height * 0.5f;
  auto ring = [&](int i) {
    float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
    return Vec3(std::cos(a), 0, std::sin(a));
  };
  // Side vertices have radial normals; the caps below add their own with vertical ones, so the rim
  // stays sharp.
  for (int i = 0; i < segments; ++i) {
    Vec3 d0 = ring(i), d1 = ring(i + 1);
    uint32_t b0 = m.addVertex(d0 * radius - Vec3(0, h, 0), d0, color);
    uint32_t t0 = m.addVertex(d0 * radius + Vec3(0, h, 0), d0, color);
    uint32_t t1 = m.addVertex(d1 * radius + Vec3(0, h, 0), d1, color);
    uint32_t b1 = m.addVertex(d1 * radius - Vec3(0, h, 0), d1, color);
    m.addQuad(b0, t0, t1, b1);
  }
  for (float side : {1.f, -1.f}) {
    Vec3 n(0, side, 0);
    uint32_t centre = m.addVertex(Vec3(0, h * side, 0), n, color);
    uint32_t first = static_cast<uint32_t>(m.positions.size());
    for (int i = 0; i < segments; ++i) m.addVertex(ring(i) * radius + Vec3(0, h * side, 0), n, color);
    for (uint32_t i = 0; i < static_cast<uint32_t>(segments); ++i) {
      // The modulo joins the last rim vertex back to the first.
      uint32_t p0 = first + i, p1 = first + (i + 1) % static_cast<uint32_t>(segments);
      // Seen from outside, the bottom cap runs the other way round, so its corners are swapped.
      if (side > 0)
        m.addTriangle(centre, p1, p0);
      else
        m.addTriangle(centre, p0, p1);
    }
  }
  return m;
}

MeshData plane(float width, float length, const Vec4& color) {
  MeshData m;
  // Length comes first because z cross x points up.
  face(m, Vec3(0), Vec3(0, 0, length * 0.5f), Vec3(width * 0.5f, 0, 0), color);
  return m;
}

MeshData sphere(float radius, int rings, int segments, const Vec4& color) {
  // With fewer than two rings both rows would be poles and the sphere would have no area.
  rings = std::max(rings, 2);
  std::vector<LatheRow> rows;
  for (int j = 0; j <= rings; ++j)
    rows.push_back({kPi * static_cast<float>(j) / static_cast<float>(rings), 0});
  return lathe(rows, radius, segments, color);
}

MeshData capsule(float radius, float height, int segments, const Vec4& color) {
  const int half = 4;
  // Height includes the round ends: height 2 and radius 0.5 leave the half centres at +0.5 and
  // -0.5. A height below twice the radius gives a plain sphere.
  float c = std::max(height * 0.5f - radius, 0.f);
  std::vector<LatheRow> rows;
  for (int j = 0; j <= half; ++j) rows.push_back({kPi * 0.5f * static_cast<float>(j) / half, c});
  // The equator row is added again, now lowered; the band between the two copies forms the
  // straight wall.
  for (int j = half; j <= 2 * half; ++j) rows.push_back({kPi * 0.5f * static_cast<float>(j) / half, -c});
  return lathe(rows, radius, segments, color);
}

MeshPtr primitive(const std::string& name) {
  // Built on the first call and kept; callers asking for the same name share one mesh. An unknown
  // name gives null.
  static const std::map<std::string, MeshPtr> table = {
      {"box", std::make_shared<MeshData>(box(Vec3(1)))},
      {"cylinder", std::make_shared<MeshData>(cylinder(0.5f, 1))},
      {"plane", std::make_shared<MeshData>(plane(1, 1))},
      {"sphere", std::make_shared<MeshData>(sphere(0.5f))},
      {"capsule", std::make_shared<MeshData>(capsule(0.5f, 2))},
  };
  auto it = table.find(name);
  return it == table.end() ? nullptr : it->second;
}

bool hasEdgeLongerThan(const MeshData& m, float maxEdge) {
  // Squared lengths are compared to save the square roots. An edge of exactly maxEdge doesn't
  // count as longer.
  const float limit = maxEdge * maxEdge;
  auto longer = [&](uint32_t a, uint32_t b) {
    Vec3 d = m.positions[a] - m.positions[b];
    return glm::dot(d, d) > limit;
  };
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    uint32_t a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
    if (longer(a, b) || longer(b, c) || longer(c, a)) return true;
  }
  return false;
}

// maxEdge must be above zero, or the halving could not reach its limit.
MeshData splitLongEdges(const MeshData& m, float maxEdge) {
  if (!hasEdgeLongerThan(m, maxEdge)) return m;
  MeshData out = m;
  out.indices.clear();
  // addVertex() appends to all three arrays, so short ones are filled up first; otherwise a new
  // vertex's normal and colour would land at the wrong index.
  out.normals.resize(out.positions.size(), kUp);
  out.colors.resize(out.positions.size(), Vec4(1));
  const float limit = maxEdge * maxEdge;
  // One new vertex per cut edge, shared by the faces on both sides of it.
  std::unordered_map<uint64_t, uint32_t> middles;
  auto middle = [&](uint32_t a, uint32_t b) {
    // The smaller index goes in the high half, so edge 5-2 and edge 2-5 find the same middle.
    uint64_t key = (uint64_t{std::min(a, b)} << 32) | std::max(a, b);
    auto [it, fresh] = middles.try_emplace(key, 0);
    if (fresh) {
      Vec3 n = out.normals[a] + out.normals[b];
      // Opposite normals add up to zero, which can't be normalised; the first end's normal is used
      // then.
      float len = glm::length(n);
      it->second =
          out.addVertex((out.positions[a] + out.positions[b]) * 0.5f, len > 1e-6f ? n / len : out.normals[a],
                        (out.colors[a] + out.colors[b]) * 0.5f);
    }
    return it->second;
  };
  // Reads `out`, not `m`, because a corner may be a middle vertex that only `out` has.
  auto edge2 = [&](uint32_t a, uint32_t b) {
    Vec3 d = out.positions[a] - out.positions[b];
    return glm::dot(d, d);
  };
  std::vector<std::array<uint32_t, 3>> work;
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    work.push_back({m.indices[i], m.indices[i + 1], m.indices[i + 2]});
    // Pieces go back on the stack until their edges fit: with a limit of 80, a 200 m edge becomes
    // two of 100, then four of 50. Cutting depends on edge length alone, so two faces sharing an
    // edge cut it at the same points and no gap opens.
    while (!work.empty()) {
      auto [a, b, c] = work.back();
      work.pop_back();
      float ab = edge2(a, b), bc = edge2(b, c), ca = edge2(c, a);
      float longest = std::max({ab, bc, ca});
      if (longest <= limit) {
        out.addTriangle(a, b, c);
        continue;
      }
      // Halve the longest edge; both halves keep the winding.
      if (longest == ab) {
        uint32_t m2 = middle(a, b);
        work.push_back({a, m2, c}), work.push_back({m2, b, c});
      } else if (longest == bc) {
        uint32_t m2 = middle(b, c);
        work.push_back({b, m2, a}), work.push_back({m2, c, a});
      } else {
        uint32_t m2 = middle(c, a);
        work.push_back({c, m2, b}), work.push_back({m2, a, b});
      }
    }
  }
  return out;
}

}  // namespace mesh
}  // namespace gs
