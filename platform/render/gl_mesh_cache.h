#pragma once
// GPU copies of shared meshes, uploaded on first use and again when a mesh's version changes;
// freed once the last owner of the mesh lets go.
#include <epoxy/gl.h>

#include <map>
#include <memory>

#include "platform/render/mesh.h"

namespace gs::gl {

// Vertex layout shared by the lit, depth and unlit programs: attributes 0..2.
struct Vertex {
  float position[3];
  float normal[3];
  uint8_t color[4];
};
// Fills `out` and points attributes 0..2 of the bound VAO at the bound array buffer.
void packVertices(const MeshData& m, std::vector<Vertex>& out);
void setVertexAttributes();
// Points instance attributes 3..7 (model matrix, tint) at `offset` bytes of the bound buffer.
void setInstanceAttributes(size_t offset);
constexpr size_t kInstanceFloats = 20;

// Metres (mesh units): longer edges are halved on upload. Fog blended across a face this long is
// at most 2 % off the per-pixel value (next to the eye; less further away), and the town's long
// faces cost 5 % more triangles, not the 25 % that 40 m costs.
constexpr float kMaxLitEdge = 80;

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei indexCount = 0;
};

class MeshCache {
 public:
  MeshCache() = default;
  ~MeshCache();
  MeshCache(const MeshCache&) = delete;
  MeshCache& operator=(const MeshCache&) = delete;
  // The uploaded mesh (uploading when new or changed).
  const GpuMesh& get(const MeshPtr& mesh);
  // Frees meshes nobody owns any more.
  void prune();
  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::weak_ptr<const MeshData> owner;
    uint32_t version = 0;
    GpuMesh gpu;
  };
  void upload(const MeshData& m, GpuMesh& g);
  static void release(GpuMesh& g);
  std::map<const MeshData*, Entry> entries_;
  std::vector<Vertex> scratch_;
};

}  // namespace gs::gl
