#pragma once
// Triangle meshes on the CPU (positions, normals, per-vertex colours, indices) and the builders
// for the game's procedural art: boxes, cylinders, planes, spheres, capsules and road ribbons.
// Triangles wind so that cross(b - a, c - a) points along the outward normal.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace gs {

struct MeshData {
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<Vec4> colors;
  std::vector<uint32_t> indices;
  // Bump after editing the arrays in place so the renderer uploads them again.
  uint32_t version = 0;
  Vec3 boundsMin{0};
  Vec3 boundsMax{0};

  size_t vertexCount() const { return positions.size(); }
  size_t triangleCount() const { return indices.size() / 3; }
  bool empty() const { return indices.empty(); }
  // Returns the new vertex's index.
  uint32_t addVertex(const Vec3& p, const Vec3& n, const Vec4& c);
  void addTriangle(uint32_t a, uint32_t b, uint32_t c);
  // A quad a-b-c-d in winding order (two triangles).
  void addQuad(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
  // Adds another mesh moved by `transform` (normals follow, mirrored transforms flip the winding),
  // its colours multiplied by `tint`.
  void append(const MeshData& other, const Mat4& transform = Mat4(1), const Vec4& tint = Vec4(1));
  void recomputeBounds();
  Vec3 boundsCenter() const { return (boundsMin + boundsMax) * 0.5f; }
  float boundsRadius() const { return glm::length(boundsMax - boundsMin) * 0.5f; }
};

using MeshPtr = std::shared_ptr<const MeshData>;

namespace mesh {

// A box centred on the origin; size in metres (x width, y height, z length).
MeshData box(const Vec3& size, const Vec4& color = Vec4(1));
// An upright cylinder centred on the origin; typical segments 12..24.
MeshData cylinder(float radius, float height, int segments = 16, const Vec4& color = Vec4(1));
// A flat rectangle on y = 0 facing up, centred on the origin.
MeshData plane(float width, float length, const Vec4& color = Vec4(1));
// A UV sphere centred on the origin; rings >= 2, segments >= 3.
MeshData sphere(float radius, int rings = 8, int segments = 12, const Vec4& color = Vec4(1));
// An upright capsule centred on the origin; height includes both caps (people: r 0.25, h 1.7).
MeshData capsule(float radius, float height, int segments = 12, const Vec4& color = Vec4(1));

// Looks of an extruded road; widths in metres.
struct RoadStyle {
  float width = 7;          // carriageway, kerb to kerb
  int lanes = 2;            // dashed dividers between lanes
  float kerbWidth = 0.25f;  // 0 = no kerb
  float kerbHeight = 0.15f;
  float pavementWidth = 2;  // beside each kerb, at kerb height; 0 = none
  float markingWidth = 0.15f;
  float dashLength = 3;
  float dashGap = 5;
  float edgeInset = 0.3f;     // edge lines from the kerb; < 0 = no edge lines
  float markingLift = 0.02f;  // markings float this far above the asphalt
  Vec4 asphalt{0.22f, 0.22f, 0.24f, 1};
  Vec4 kerb{0.62f, 0.62f, 0.6f, 1};
  Vec4 pavement{0.5f, 0.48f, 0.45f, 1};
  Vec4 marking{0.92f, 0.92f, 0.88f, 1};
};
// A road along a polyline (at least two points, y = road surface): asphalt, kerbs, pavements and
// markings as one mesh with per-vertex colours.
MeshData road(const std::vector<Vec3>& polyline, const RoadStyle& style = {});

// The mesh with every edge longer than `maxEdge` halved (again, until none is), so that what is
// worked out per vertex and blended across a face stays close to the per-pixel value. An edge is
// cut the same way in both faces that share it, so no cracks open. A mesh with no such edge
// comes back as it is.
MeshData splitLongEdges(const MeshData& m, float maxEdge);
bool hasEdgeLongerThan(const MeshData& m, float maxEdge);

// Shared unit meshes by name ("box", "cylinder", "plane", "sphere", "capsule"); nullptr if unknown.
MeshPtr primitive(const std::string& name);

}  // namespace mesh
}  // namespace gs
