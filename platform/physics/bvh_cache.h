#pragma once
// Internal to platform/physics: the collision tree of a static triangle mesh (Bullet's quantized
// BVH), built once and kept, in memory for the process and as a file in the cache folder beside
// the navigation mesh, keyed by a hash of the mesh's triangles. A file is used only when it is a
// plain file of a sane size whose header, checksum and tree all check out against the mesh;
// otherwise it is deleted and the tree is built again.
#include <memory>
#include <string>

class btBvhTriangleMeshShape;
class btTriangleMesh;

namespace gs {

// Sets shape's tree (the shape is made with buildBvh false) and returns what keeps it alive for
// as long as the shape lives; an empty pointer when the shape built and owns its own tree.
// cacheDir empty: memory only.
std::shared_ptr<void> attachBvh(btBvhTriangleMeshShape& shape, btTriangleMesh& mesh,
                                const std::string& cacheDir);
// Drops the trees kept in memory (benchmarks and tests start as a new process would).
void forgetBvhs();
// Built, read from a file or taken from memory so far, for tests.
struct BvhCounts {
  int built = 0, fromFile = 0, fromMemory = 0, damaged = 0;
};
const BvhCounts& bvhCounts();

}  // namespace gs
