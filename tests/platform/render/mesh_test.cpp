#include "platform/render/mesh.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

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
