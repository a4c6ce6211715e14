/*
 * Keeps one vertex array and two buffers per mesh, keyed by the mesh's address. A draw asks get()
 * for them, which uploads only when the entry is stale; upload() cuts long edges, packs the
 * vertices into a scratch buffer reused between meshes and fills the GL buffers. prune() drops
 * entries whose mesh has died. GL calls run throughout, the destructor included, so the context
 * must be current.
 */
#include "platform/render/gl_mesh_cache.h"

#include <algorithm>
#include <cstddef>

namespace gs::gl {
namespace {

// Clamping keeps the cast in range and the added 0.5 rounds to nearest: 0.5 becomes 127.5 + 0.5 =
// 128.
uint8_t toByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }

}  // namespace

void packVertices(const MeshData& m, std::vector<Vertex>& out) {
  out.resize(m.positions.size());
  for (size_t i = 0; i < out.size(); ++i) {
    auto& v = out[i];
    const Vec3& p = m.positions[i];
    // Normal and colour arrays may be shorter than the positions; the vertices past their end
    // point up and are white.
    Vec3 n = i < m.normals.size() ? m.normals[i] : kUp;
    Vec4 c = i < m.colors.size() ? m.colors[i] : Vec4(1);
    v = {{p.x, p.y, p.z}, {n.x, n.y, n.z}, {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)}};
  }
}

void setVertexAttributes() {
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, position));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, normal));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), (void*)offsetof(Vertex, color));
}

void setInstanceAttributes(size_t offset) {
  // An instance is five vec4s, 80 bytes: four matrix columns, then the tint at offset + 64.
  // Divisor 1 steps them once per instance instead of once per vertex.
  const GLsizei stride = kInstanceFloats * sizeof(float);
  for (GLuint i = 0; i < 5; ++i) {
    glEnableVertexAttribArray(3 + i);
    glVertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, stride, (void*)(offset + i * 4 * sizeof(float)));
    glVertexAttribDivisor(3 + i, 1);
  }
}

MeshCache::~MeshCache() {
  for (auto& [k, e] : entries_) release(e.gpu);
}

// GL ignores the name 0, so an entry without buffers can pass through here. Zeroing the names
// makes a later upload() create new ones.
void MeshCache::release(GpuMesh& g) {
  glDeleteVertexArrays(1, &g.vao);
  glDeleteBuffers(1, &g.vbo);
  glDeleteBuffers(1, &g.ibo);
  g = {};
}

void MeshCache::upload(const MeshData& m, GpuMesh& g) {
  if (!g.vao) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
  }
  // Bound before the rest because the vertex array records both the attribute pointers and the
  // index buffer binding.
  glBindVertexArray(g.vao);
  // Light and fog are worked out per vertex: long faces (roads, fields) are cut into pieces.
  const MeshData* source = &m;
  MeshData split;
  if (mesh::hasEdgeLongerThan(m, kMaxLitEdge)) {
    split = mesh::splitLongEdges(m, kMaxLitEdge);
    source = &split;
  }
  packVertices(*source, scratch_);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratch_.size() * sizeof(Vertex)), scratch_.data(),
               GL_STATIC_DRAW);
  setVertexAttributes();
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(source->indices.size() * sizeof(uint32_t)),
               source->indices.data(), GL_STATIC_DRAW);
  g.indexCount = static_cast<GLsizei>(source->indices.size());
  glBindVertexArray(0);
}

// The mesh must not be null. The reference stays valid while other meshes are added, as map nodes
// don't move, but not once prune() erases the entry.
const GpuMesh& MeshCache::get(const MeshPtr& mesh) {
  auto [it, fresh] = entries_.try_emplace(mesh.get());
  Entry& e = it->second;
  // A new mesh at a freed mesh's address must not reuse its buffers' contents.
  bool stale = fresh || e.owner.expired() || e.owner.lock() != mesh || e.version != mesh->version;
  if (stale) {
    e.owner = mesh;
    e.version = mesh->version;
    upload(*mesh, e.gpu);
  }
  return e.gpu;
}

void MeshCache::prune() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second.owner.expired()) {
      release(it->second.gpu);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace gs::gl
