#include "platform/physics/bvh_cache.h"

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btOptimizedBvh.h>
#include <BulletCollision/CollisionShapes/btTriangleMesh.h>
#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

#include "platform/core/log.h"
#include "platform/io/cache_file.h"

namespace gs {
namespace {

constexpr uint32_t kMagic = 0x48564247;  // "GBVH"
constexpr uint32_t kVersion = 2;
constexpr size_t kMaxFile = 256u << 20;  // bytes; a town's tree is a few megabytes

// What a file must agree on with this build and this mesh before its tree is looked at.
struct FileHeader {
  uint32_t magic = kMagic, version = kVersion;
  uint32_t bulletVersion = BT_BULLET_VERSION;
  uint32_t nodeSize = sizeof(btQuantizedBvhNode), subtreeSize = sizeof(btBvhSubtreeInfo);
  uint32_t triangles = 0;
  uint64_t meshHash = 0;
  uint64_t payloadSize = 0;
  uint64_t payloadHash = 0;
};

// The tree's own fields, then its nodes and its subtree headers, as they are in memory.
struct TreeHead {
  float aabbMin[4], aabbMax[4], quantization[4];
  int32_t curNodeIndex = 0, traversalMode = 0, nodeCount = 0, subtreeCount = 0;
};

BvhCounts counts;
// attachBvh may run on a helper thread (a tree prepared while a load goes on): one at a time, so
// a second call for the same mesh waits for the first and takes its tree.
std::mutex lock;

// A tree of Bullet's whose fields this file may read and fill in.
struct Tree : btOptimizedBvh {
  TreeHead head() const {
    TreeHead h;
    for (int k = 0; k < 4; ++k) {
      h.aabbMin[k] = m_bvhAabbMin.m_floats[k];
      h.aabbMax[k] = m_bvhAabbMax.m_floats[k];
      h.quantization[k] = m_bvhQuantization.m_floats[k];
    }
    h.curNodeIndex = m_curNodeIndex;
    h.traversalMode = static_cast<int32_t>(m_traversalMode);
    // The nodes in use: the array is made one longer than the tree fills.
    h.nodeCount = std::min(m_curNodeIndex, m_quantizedContiguousNodes.size());
    h.subtreeCount = m_SubtreeHeaders.size();
    return h;
  }
  void fill(const TreeHead& h, const char* nodes, const char* subtrees) {
    for (int k = 0; k < 4; ++k) {
      m_bvhAabbMin.m_floats[k] = h.aabbMin[k];
      m_bvhAabbMax.m_floats[k] = h.aabbMax[k];
      m_bvhQuantization.m_floats[k] = h.quantization[k];
    }
    m_useQuantization = true;
    m_curNodeIndex = h.curNodeIndex;
    m_traversalMode = static_cast<btTraversalMode>(h.traversalMode);
    m_quantizedContiguousNodes.resize(h.nodeCount);
    std::memcpy(&m_quantizedContiguousNodes[0], nodes, sizeof(btQuantizedBvhNode) * h.nodeCount);
    m_SubtreeHeaders.resize(h.subtreeCount);
    std::memcpy(&m_SubtreeHeaders[0], subtrees, sizeof(btBvhSubtreeInfo) * h.subtreeCount);
    m_subtreeHeaderCount = h.subtreeCount;
  }
  bool quantized() const { return m_useQuantization; }
};
static_assert(sizeof(Tree) == sizeof(btOptimizedBvh), "Tree only gives access to btOptimizedBvh's fields");

// A tree in memory, built here or read from a file.
struct Blob {
  Tree* tree = nullptr;
  Blob() : tree(new (btAlignedAlloc(sizeof(Tree), 16)) Tree()) {}
  ~Blob() {
    tree->~Tree();
    btAlignedFree(tree);
  }
  Blob(const Blob&) = delete;
  Blob& operator=(const Blob&) = delete;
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
    const int fields[] = {m.m_numTriangles,
                          m.m_numVertices,
                          m.m_triangleIndexStride,
                          m.m_vertexStride,
                          static_cast<int>(m.m_indexType),
                          static_cast<int>(m.m_vertexType)};
    mix(fields, sizeof fields);
    mix(m.m_vertexBase, static_cast<size_t>(m.m_numVertices) * m.m_vertexStride);
    mix(m.m_triangleIndexBase, static_cast<size_t>(m.m_numTriangles) * m.m_triangleIndexStride);
  }
  const btVector3 lo = shape.getLocalAabbMin(), hi = shape.getLocalAabbMax();
  const float box[] = {lo.x(), lo.y(), lo.z(), hi.x(), hi.y(), hi.z()};
  mix(box, sizeof box);
  return h;
}

// "" when every node of a tree stays inside it and names a triangle of the mesh.
std::string checkTree(btQuantizedBvh& bvh, int triangles) {
  const QuantizedNodeArray& nodes = bvh.getQuantizedNodeArray();
  const int n = nodes.size();
  if (n < 2 * triangles - 1) return "node count";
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
      got.nodeSize != want.nodeSize || got.subtreeSize != want.subtreeSize)
    return why = "another format", nullptr;
  if (got.triangles != want.triangles || got.meshHash != want.meshHash) return why = "another mesh", nullptr;
  if (got.payloadSize != bytes.size() - sizeof got || got.payloadSize < sizeof(TreeHead))
    return why = "its size does not match its header", nullptr;
  const char* payload = bytes.data() + sizeof got;
  if (hashBytes(payload, got.payloadSize) != got.payloadHash) return why = "checksum", nullptr;
  TreeHead head;
  std::memcpy(&head, payload, sizeof head);
  const int64_t nodes = 2 * static_cast<int64_t>(triangles) - 1;
  if (head.nodeCount != nodes || head.curNodeIndex != nodes || head.subtreeCount < 1 ||
      head.subtreeCount > nodes)
    return why = "its tree's counts", nullptr;
  if (got.payloadSize != sizeof head + sizeof(btQuantizedBvhNode) * static_cast<uint64_t>(head.nodeCount) +
                             sizeof(btBvhSubtreeInfo) * static_cast<uint64_t>(head.subtreeCount))
    return why = "its tree does not fill it", nullptr;
  auto blob = std::make_shared<Blob>();
  const char* nodeBytes = payload + sizeof head;
  blob->tree->fill(head, nodeBytes, nodeBytes + sizeof(btQuantizedBvhNode) * head.nodeCount);
  if (std::string bad = checkTree(*blob->tree, triangles); !bad.empty()) return why = bad, nullptr;
  return blob;
}

void writeTree(const std::string& path, const Tree& tree, uint64_t hash, int triangles) {
  const TreeHead head = tree.head();
  if (head.nodeCount < 1 || head.subtreeCount < 1) return;
  FileHeader h;
  h.triangles = static_cast<uint32_t>(triangles);
  h.meshHash = hash;
  const size_t nodes = sizeof(btQuantizedBvhNode) * static_cast<size_t>(head.nodeCount),
               subtrees = sizeof(btBvhSubtreeInfo) * static_cast<size_t>(head.subtreeCount);
  const size_t payloadSize = sizeof head + nodes + subtrees;
  h.payloadSize = payloadSize;
  std::vector<char> bytes(sizeof h + payloadSize);
  Tree& t = const_cast<Tree&>(tree);
  std::memcpy(bytes.data() + sizeof h, &head, sizeof head);
  std::memcpy(bytes.data() + sizeof h + sizeof head, &t.getQuantizedNodeArray()[0], nodes);
  std::memcpy(bytes.data() + sizeof h + sizeof head + nodes, &t.getSubtreeInfoArray()[0], subtrees);
  h.payloadHash = hashBytes(bytes.data() + sizeof h, payloadSize);
  std::memcpy(bytes.data(), &h, sizeof h);
  if (writeCacheFile(path, bytes.data(), bytes.size())) {
    const std::string name = std::filesystem::path(path).filename().string();
    removeCacheFiles(std::filesystem::path(path).parent_path().string(), "collision-", ".bin", name);
  }
}

}  // namespace

std::shared_ptr<void> attachBvh(btBvhTriangleMeshShape& shape, btTriangleMesh& mesh,
                                const std::string& cacheDir) {
  const int triangles = mesh.getNumTriangles();
  const uint64_t hash = meshHash(mesh, shape);
  std::lock_guard<std::mutex> held(lock);
  auto& blobs = kept();
  if (auto it = blobs.find(hash); it != blobs.end()) {
    ++counts.fromMemory;
    shape.setOptimizedBvh(it->second->tree);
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
    blob->tree->build(&mesh, shape.usesQuantizedAabbCompression(), shape.getLocalAabbMin(),
                      shape.getLocalAabbMax());
    if (!path.empty() && blob->tree->quantized()) writeTree(path, *blob->tree, hash, triangles);
  }
  shape.setOptimizedBvh(blob->tree);
  // Kept for the next load of the same mesh, which then needs no file either; one mesh's worth.
  blobs.clear();
  blobs.emplace(hash, blob);
  return blob;
}

void forgetBvhs() {
  std::lock_guard<std::mutex> held(lock);
  kept().clear();
}

const BvhCounts& bvhCounts() { return counts; }

}  // namespace gs
