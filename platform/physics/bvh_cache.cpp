#include "platform/physics/bvh_cache.h"

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btOptimizedBvh.h>
#include <BulletCollision/CollisionShapes/btTriangleMesh.h>
#include <LinearMath/btAlignedAllocator.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>

#include "platform/core/log.h"
#include "platform/io/cache_file.h"

namespace gs {
namespace {

constexpr uint32_t kMagic = 0x48564247;  // "GBVH"
constexpr uint32_t kVersion = 1;
constexpr size_t kMaxFile = 256u << 20;  // bytes; a town's tree is a few megabytes

// What a file must agree on with this build and this mesh before its tree is looked at.
struct FileHeader {
  uint32_t magic = kMagic, version = kVersion;
  uint32_t bulletVersion = BT_BULLET_VERSION;
  uint32_t bvhSize = sizeof(btQuantizedBvh), nodeSize = sizeof(btQuantizedBvhNode),
           subtreeSize = sizeof(btBvhSubtreeInfo), pointerSize = sizeof(void*);
  uint32_t triangles = 0;
  uint64_t meshHash = 0;
  uint64_t payloadSize = 0;
  uint64_t payloadHash = 0;
};

BvhCounts counts;

// Reads btQuantizedBvh's protected fields from a serialized image before Bullet trusts it.
struct Peek : btQuantizedBvh {
  static int nodes(const btQuantizedBvh* b) { return b->*(&Peek::m_curNodeIndex); }
  static int subtrees(const btQuantizedBvh* b) { return b->*(&Peek::m_subtreeHeaderCount); }
  static bool quantized(const btQuantizedBvh* b) { return b->*(&Peek::m_useQuantization); }
};

// The tree in memory: its aligned buffer, the tree placed at its start.
struct Blob {
  void* buffer = nullptr;
  btQuantizedBvh* bvh = nullptr;
  btOptimizedBvh* owned = nullptr;  // a tree built here (not in a buffer)
  ~Blob() {
    if (bvh) bvh->~btQuantizedBvh();
    if (buffer) btAlignedFree(buffer);
    if (owned) {
      owned->~btOptimizedBvh();
      btAlignedFree(owned);
    }
  }
  btOptimizedBvh* tree() const { return owned ? owned : static_cast<btOptimizedBvh*>(bvh); }
};

std::map<uint64_t, std::shared_ptr<Blob>>& kept() {
  static std::map<uint64_t, std::shared_ptr<Blob>> blobs;
  return blobs;
}

// A hash of the triangles as Bullet holds them (and the box the tree is quantized in), a word at
// a time.
uint64_t meshHash(const btTriangleMesh& mesh, const btBvhTriangleMeshShape& shape) {
  uint64_t h = kHashSeed;
  auto mix = [&h](const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      uint64_t w;
      std::memcpy(&w, p + i, 8);
      h = (h ^ w) * 0x9E3779B97F4A7C15ull;
      h ^= h >> 31;
    }
    h = hashBytes(p + i, n - i, h);
  };
  const IndexedMeshArray& parts = const_cast<btTriangleMesh&>(mesh).getIndexedMeshArray();
  for (int k = 0; k < parts.size(); ++k) {
    const btIndexedMesh& m = parts[k];
    const int fields[] = {m.m_numTriangles, m.m_numVertices, m.m_triangleIndexStride, m.m_vertexStride,
                          static_cast<int>(m.m_indexType), static_cast<int>(m.m_vertexType)};
    mix(fields, sizeof fields);
    mix(m.m_vertexBase, static_cast<size_t>(m.m_numVertices) * m.m_vertexStride);
    mix(m.m_triangleIndexBase, static_cast<size_t>(m.m_numTriangles) * m.m_triangleIndexStride);
  }
  const btVector3 lo = shape.getLocalAabbMin(), hi = shape.getLocalAabbMax();
  const float box[] = {lo.x(), lo.y(), lo.z(), hi.x(), hi.y(), hi.z()};
  mix(box, sizeof box);
  return h;
}

// "" when every node of a placed tree stays inside it and names a triangle of the mesh.
std::string checkTree(btQuantizedBvh& bvh, int triangles) {
  const QuantizedNodeArray& nodes = bvh.getQuantizedNodeArray();
  const int n = nodes.size();
  if (n != 2 * triangles - 1) return "node count";
  for (int i = 0; i < n; ++i) {
    const btQuantizedBvhNode& node = nodes[i];
    if (node.isLeafNode()) {
      if (node.getPartId() != 0 || node.getTriangleIndex() < 0 || node.getTriangleIndex() >= triangles)
        return "a leaf names no triangle";
    } else if (node.getEscapeIndex() < 1 || i + node.getEscapeIndex() > n) {
      return "a node escapes the tree";
    }
  }
  const BvhSubtreeInfoArray& subtrees = bvh.getSubtreeInfoArray();
  for (int i = 0; i < subtrees.size(); ++i)
    if (subtrees[i].m_rootNodeIndex < 0 || subtrees[i].m_subtreeSize < 1 ||
        subtrees[i].m_rootNodeIndex + subtrees[i].m_subtreeSize > n)
      return "a subtree leaves the tree";
  return "";
}

// The tree of the file at path, or null with why ("" when the file is not there).
std::shared_ptr<Blob> readTree(const std::string& path, uint64_t hash, int triangles, std::string& why) {
  std::string bytes;
  if (!readCacheFile(path, kMaxFile, bytes, why)) return nullptr;
  FileHeader want, got;
  want.triangles = static_cast<uint32_t>(triangles);
  want.meshHash = hash;
  if (bytes.size() < sizeof got) return why = "shorter than its header", nullptr;
  std::memcpy(&got, bytes.data(), sizeof got);
  if (got.magic != want.magic || got.version != want.version || got.bulletVersion != want.bulletVersion ||
      got.bvhSize != want.bvhSize || got.nodeSize != want.nodeSize || got.subtreeSize != want.subtreeSize ||
      got.pointerSize != want.pointerSize)
    return why = "another format", nullptr;
  if (got.triangles != want.triangles || got.meshHash != want.meshHash) return why = "another mesh", nullptr;
  if (got.payloadSize != bytes.size() - sizeof got || got.payloadSize < sizeof(btQuantizedBvh))
    return why = "its size does not match its header", nullptr;
  if (hashBytes(bytes.data() + sizeof got, got.payloadSize) != got.payloadHash) return why = "checksum", nullptr;
  auto blob = std::make_shared<Blob>();
  blob->buffer = btAlignedAlloc(got.payloadSize, 16);
  std::memcpy(blob->buffer, bytes.data() + sizeof got, got.payloadSize);
  auto* image = static_cast<btQuantizedBvh*>(blob->buffer);
  const int nodes = Peek::nodes(image), subtrees = Peek::subtrees(image);
  if (!Peek::quantized(image) || nodes != 2 * triangles - 1 || subtrees < 1 || subtrees > nodes)
    return why = "its tree's counts", nullptr;
  blob->bvh = btQuantizedBvh::deSerializeInPlace(blob->buffer, static_cast<unsigned>(got.payloadSize), false);
  if (!blob->bvh) return why = "its tree does not fit its size", nullptr;
  if (std::string bad = checkTree(*blob->bvh, triangles); !bad.empty()) return why = bad, nullptr;
  return blob;
}

void writeTree(const std::string& path, const btOptimizedBvh& bvh, uint64_t hash, int triangles) {
  FileHeader h;
  h.triangles = static_cast<uint32_t>(triangles);
  h.meshHash = hash;
  h.payloadSize = bvh.calculateSerializeBufferSize();
  std::string bytes(sizeof h + h.payloadSize, '\0');
  void* buffer = btAlignedAlloc(h.payloadSize, 16);
  const bool ok = bvh.serializeInPlace(buffer, static_cast<unsigned>(h.payloadSize), false);
  if (ok) {
    std::memcpy(bytes.data() + sizeof h, buffer, h.payloadSize);
    h.payloadHash = hashBytes(bytes.data() + sizeof h, h.payloadSize);
    std::memcpy(bytes.data(), &h, sizeof h);
  }
  btAlignedFree(buffer);
  if (ok && writeCacheFile(path, bytes.data(), bytes.size())) {
    const std::string name = std::filesystem::path(path).filename().string();
    removeCacheFiles(std::filesystem::path(path).parent_path().string(), "collision-", ".bin", name);
  }
}

}  // namespace

std::shared_ptr<void> attachBvh(btBvhTriangleMeshShape& shape, btTriangleMesh& mesh, const std::string& cacheDir) {
  const int triangles = mesh.getNumTriangles();
  const uint64_t hash = meshHash(mesh, shape);
  auto& blobs = kept();
  if (auto it = blobs.find(hash); it != blobs.end()) {
    ++counts.fromMemory;
    shape.setOptimizedBvh(it->second->tree());
    return it->second;
  }
  char name[64];
  std::snprintf(name, sizeof name, "collision-%016llx.bin", static_cast<unsigned long long>(hash));
  const std::string path = cacheDir.empty() ? "" : (std::filesystem::path(cacheDir) / name).string();
  std::string why;
  std::shared_ptr<Blob> blob = path.empty() ? nullptr : readTree(path, hash, triangles, why);
  if (blob) {
    ++counts.fromFile;
  } else {
    if (!why.empty()) {
      ++counts.damaged;
      std::error_code ec;
      std::filesystem::remove(path, ec);
      logWarning("collision cache " + path + " is damaged (" + why + "); deleted it and building again");
    }
    ++counts.built;
    blob = std::make_shared<Blob>();
    void* mem = btAlignedAlloc(sizeof(btOptimizedBvh), 16);
    blob->owned = new (mem) btOptimizedBvh();
    blob->owned->build(&mesh, shape.usesQuantizedAabbCompression(), shape.getLocalAabbMin(), shape.getLocalAabbMax());
    if (!path.empty()) writeTree(path, *blob->owned, hash, triangles);
  }
  shape.setOptimizedBvh(blob->tree());
  // Kept for the next load of the same mesh, which then needs no file either; one mesh's worth.
  blobs.clear();
  blobs.emplace(hash, blob);
  return blob;
}

void forgetBvhs() { kept().clear(); }

const BvhCounts& bvhCounts() { return counts; }

}  // namespace gs
