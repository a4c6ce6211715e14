// The navmesh cache loader. Random bytes rarely get past the header, so the input is mostly read
// as damage to a real bake: pairs of (offset, xor) bytes applied to it. An input that starts like
// a cache file is also loaded as it stands. Whatever loads must answer a path query.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/nav/nav_mesh.h"

namespace {

gs::NavInput floorWithWall() {
  gs::NavInput in;
  auto quad = [&](float x0, float z0, float x1, float z1, gs::NavArea a) {
    in.addPolygon({{x0, 0, z0}, {x1, 0, z0}, {x1, 0, z1}, {x0, 0, z1}}, a);
  };
  quad(0, 0, 100, 45, gs::NavArea::Walkable);
  quad(0, 55, 100, 100, gs::NavArea::Walkable);
  quad(60, 45, 100, 55, gs::NavArea::Walkable);
  quad(0, 45, 60, 55, gs::NavArea::NotWalkable);
  return in;
}

struct Bake {
  std::string bytes;
  uint64_t hash = 0;
  Bake() {
    gs::NavInput in = floorWithWall();
    gs::NavMesh mesh;
    mesh.build(in);
    hash = gs::NavMesh::inputHash(in, {});
    char path[] = "/tmp/gs-navfuzz-XXXXXX";
    int fd = mkstemp(path);
    close(fd);
    mesh.save(path, hash);
    FILE* f = std::fopen(path, "rb");
    for (int c; (c = std::fgetc(f)) != EOF;) bytes += static_cast<char>(c);
    std::fclose(f);
    unlink(path);
  }
};

void tryLoad(const std::string& bytes, uint64_t hash) {
  gs::NavMesh mesh;
  if (mesh.loadBytes(bytes, hash)) mesh.findPath({20, 0, 20}, {20, 0, 80});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Bake bake;
  if (size >= 4 && std::memcmp(data, bake.bytes.data(), 4) == 0) {
    tryLoad(std::string(reinterpret_cast<const char*>(data), size), bake.hash);
    return 0;
  }
  std::string damaged = bake.bytes;
  for (size_t i = 0; i + 2 < size; i += 3) {
    size_t at = (size_t(data[i]) << 8 | data[i + 1]) % damaged.size();
    damaged[at] = static_cast<char>(damaged[at] ^ data[i + 2]);
  }
  tryLoad(damaged, bake.hash);
  return 0;
}
