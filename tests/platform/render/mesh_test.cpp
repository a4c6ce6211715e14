#include "platform/render/mesh.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <map>
#include <tuple>

namespace gs {
namespace {

// Every triangle winds so that cross(b - a, c - a) agrees with its vertices' normals.
void expectOutwardWinding(const MeshData& m) {
  for (size_t i = 0; i < m.indices.size(); i += 3) {
    uint32_t a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
    Vec3 n = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
    ASSERT_GT(glm::length(n), 1e-7f) << "triangle " << i / 3 << " has no area";
    Vec3 avg = m.normals[a] + m.normals[b] + m.normals[c];
    EXPECT_GT(glm::dot(n, avg), 0) << "triangle " << i / 3 << " winds against its normals";
  }
}

void expectUnitNormals(const MeshData& m) {
  for (auto& n : m.normals) EXPECT_NEAR(glm::length(n), 1, 1e-4f);
}

struct Case {
  const char* name;
  MeshData mesh;
  size_t vertices, triangles;
  Vec3 min, max;
};

TEST(Mesh, PrimitivesHaveTheirCountsBoundsAndOutwardFaces) {
  const Case cases[] = {
      {"box", mesh::box(Vec3(2, 4, 6)), 24, 12, Vec3(-1, -2, -3), Vec3(1, 2, 3)},
      {"plane", mesh::plane(10, 20), 4, 2, Vec3(-5, 0, -10), Vec3(5, 0, 10)},
      {"cylinder", mesh::cylinder(1, 2, 8), 8 * 4 + 2 * 9, 8 * 2 + 8 * 2, Vec3(-1, -1, -1), Vec3(1, 1, 1)},
      {"sphere", mesh::sphere(2, 4, 8), 5 * 9, 8 * 2 + 8 * 2 * 2, Vec3(-2), Vec3(2)},
      {"capsule", mesh::capsule(0.5f, 3, 8), 10 * 9, 8 * 2 + 8 * 2 * 7, Vec3(-0.5f, -1.5f, -0.5f),
       Vec3(0.5f, 1.5f, 0.5f)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.mesh.vertexCount(), c.vertices);
    EXPECT_EQ(c.mesh.triangleCount(), c.triangles);
    EXPECT_NEAR(glm::length(c.mesh.boundsMin - c.min), 0, 1e-4f);
    EXPECT_NEAR(glm::length(c.mesh.boundsMax - c.max), 0, 1e-4f);
    EXPECT_EQ(c.mesh.colors.size(), c.mesh.vertexCount());
    expectUnitNormals(c.mesh);
    expectOutwardWinding(c.mesh);
  }
}

TEST(Mesh, SphereNormalsPointAwayFromTheCentre) {
  MeshData s = mesh::sphere(3, 6, 8);
  for (size_t i = 0; i < s.vertexCount(); ++i)
    EXPECT_NEAR(glm::dot(s.normals[i], s.positions[i] / 3.f), 1, 1e-4f);
}

TEST(Mesh, AppendMovesTintsAndKeepsMirroredMeshesOutward) {
  MeshData merged = mesh::box(Vec3(1), Vec4(1, 0.5f, 1, 1));
  Mat4 moved = glm::translate(Mat4(1), Vec3(10, 0, 0)) * glm::rotate(Mat4(1), 1.f, Vec3(0, 1, 0));
  merged.append(mesh::box(Vec3(1)), moved, Vec4(0.5f, 1, 1, 1));
  merged.append(mesh::box(Vec3(1)), glm::scale(Mat4(1), Vec3(-2, 1, 1)));  // mirrored
  EXPECT_EQ(merged.vertexCount(), 72u);
  EXPECT_EQ(merged.triangleCount(), 36u);
  EXPECT_GT(merged.boundsMax.x, 10.5f);
  EXPECT_NEAR(merged.boundsMin.x, -1, 1e-4f);
  EXPECT_EQ(merged.colors[24], Vec4(0.5f, 1, 1, 1));
  for (size_t i = 24; i < 48; ++i)
    EXPECT_NEAR(glm::length(merged.positions[i] - Vec3(10, 0, 0)), std::sqrt(0.75f), 1e-4f);
  expectUnitNormals(merged);
  expectOutwardWinding(merged);
}

TEST(Mesh, PrimitivesByNameAreSharedAndUnitSized) {
  for (const char* name : {"box", "cylinder", "plane", "sphere"}) {
    SCOPED_TRACE(name);
    auto m = mesh::primitive(name);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m, mesh::primitive(name));
    EXPECT_NEAR(m->boundsMax.x - m->boundsMin.x, 1, 1e-4f);
  }
  EXPECT_NEAR(mesh::primitive("capsule")->boundsMax.y, 1, 1e-4f);
  EXPECT_EQ(mesh::primitive("teapot"), nullptr);
}

// Long faces are cut until no edge is longer than the limit, without cracks: every edge of the
// result is shared by two faces unless it lies on the original outline, the area and facing stay,
// and the new vertices carry the blended colours.
TEST(Mesh, SplitLongEdgesCutsFacesWithoutCracks) {
  MeshData field = mesh::plane(300, 170);
  field.colors[0] = Vec4(1, 0, 0, 1);
  MeshData road = mesh::road({Vec3(0, 0, 0), Vec3(0, 0, 250), Vec3(180, 0, 260)});
  for (const MeshData* m : {&field, &road}) {
    MeshData cut = mesh::splitLongEdges(*m, 40);
    EXPECT_FALSE(mesh::hasEdgeLongerThan(cut, 40.001f));
    EXPECT_GT(cut.triangleCount(), m->triangleCount());
    expectOutwardWinding(cut);
    auto area = [](const MeshData& d) {
      double sum = 0;
      for (size_t i = 0; i < d.indices.size(); i += 3)
        sum += glm::length(glm::cross(d.positions[d.indices[i + 1]] - d.positions[d.indices[i]],
                                      d.positions[d.indices[i + 2]] - d.positions[d.indices[i]]));
      return sum;
    };
    EXPECT_NEAR(area(cut), area(*m), area(*m) * 1e-5);
  }
  // The field: a crack would leave an inner edge used by one face only.
  MeshData cut = mesh::splitLongEdges(field, 40);
  std::map<std::pair<std::tuple<float, float, float>, std::tuple<float, float, float>>, int> uses;
  auto key = [](const Vec3& p) { return std::make_tuple(p.x, p.y, p.z); };
  for (size_t i = 0; i < cut.indices.size(); i += 3)
    for (int e = 0; e < 3; ++e) {
      auto a = key(cut.positions[cut.indices[i + e]]), b = key(cut.positions[cut.indices[i + (e + 1) % 3]]);
      uses[{std::min(a, b), std::max(a, b)}]++;
    }
  for (const auto& [edge, n] : uses) {
    auto [a, b] = edge;
    bool outline = (std::get<0>(a) == std::get<0>(b) && std::abs(std::get<0>(a)) == 150) ||
                   (std::get<2>(a) == std::get<2>(b) && std::abs(std::get<2>(a)) == 85);
    EXPECT_EQ(n, outline ? 1 : 2) << "edge at " << std::get<0>(a) << "," << std::get<2>(a);
  }
  // Colours blend from the corners; no new vertex is redder than the red corner.
  bool blended = false;
  for (size_t i = field.vertexCount(); i < cut.vertexCount(); ++i) {
    EXPECT_LE(cut.colors[i].g, 1.f);
    blended |= cut.colors[i].g < 1.f;
  }
  EXPECT_TRUE(blended);
  // Short faces come back as they were.
  MeshData box = mesh::box(Vec3(2, 3, 4));
  EXPECT_FALSE(mesh::hasEdgeLongerThan(box, 40));
  EXPECT_EQ(mesh::splitLongEdges(box, 40).indices, box.indices);
}

TEST(Road, StraightRoadHasItsWidthsKerbsAndMarkings) {
  mesh::RoadStyle st;  // 7 m, two lanes, 0.25 m kerbs, 2 m pavements, 3 m dashes with 5 m gaps
  MeshData road = mesh::road({Vec3(0, 0, 0), Vec3(0, 0, 40)}, st);
  expectUnitNormals(road);
  expectOutwardWinding(road);
  EXPECT_NEAR(road.boundsMin.x, -(3.5f + 0.25f + 2), 1e-4f);
  EXPECT_NEAR(road.boundsMax.x, 3.5f + 0.25f + 2, 1e-4f);
  EXPECT_NEAR(road.boundsMax.y, st.kerbHeight, 1e-4f);
  int dashQuads = 0, markingVerts = 0;
  for (size_t i = 0; i < road.vertexCount(); ++i) {
    if (road.colors[i] != st.marking) continue;
    ++markingVerts;
    EXPECT_NEAR(road.positions[i].y, st.markingLift, 1e-5f);  // above the asphalt, no z-fighting
    if (std::abs(road.positions[i].x) < 0.1f) ++dashQuads;
  }
  EXPECT_EQ(dashQuads / 4, 5);             // 40 m at an 8 m period
  EXPECT_EQ(markingVerts, 5 * 4 + 2 * 4);  // dashes and two solid edge lines
}

TEST(Road, CornersKeepTheCarriagewayWidth) {
  mesh::RoadStyle st;
  st.kerbWidth = 0, st.pavementWidth = 0, st.edgeInset = -1, st.lanes = 1;
  MeshData road = mesh::road({Vec3(0), Vec3(0, 0, 20), Vec3(20, 0, 20)}, st);
  ASSERT_EQ(road.triangleCount(), 4u);
  // The mitred corner vertices sit on the 45-degree line through the bend, 3.5 m from both legs.
  bool outer = false, inner = false;
  for (auto& p : road.positions) {
    outer = outer || glm::length(p - Vec3(-3.5f, 0, 23.5f)) < 1e-3f;
    inner = inner || glm::length(p - Vec3(3.5f, 0, 16.5f)) < 1e-3f;
  }
  EXPECT_TRUE(outer);
  EXPECT_TRUE(inner);
  EXPECT_TRUE(mesh::road({Vec3(0)}, st).empty());
}

}  // namespace
}  // namespace gs
