#pragma once
// Navigation mesh: a tiled mesh baked from triangle soup with per-triangle areas, straight-path
// queries between two points over a mask of areas, and a cache of the baked tiles on disk.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace gs {

// Area indices as the game names them; a query mask has bit (1 << index) for each area it may use.
enum class NavArea : uint8_t { Walkable = 0, NotWalkable = 1, Jump = 2 };
inline constexpr int kNavAllAreas = (1 << 0) | (1 << 2);

// Triangle soup to bake: verts [(x, y, z) * n], tris [(a, b, c) * m], one NavArea per triangle.
struct NavInput {
  std::vector<float> verts;
  std::vector<int> tris;
  std::vector<NavArea> areas;
  int addVertex(const Vec3& v);
  void addTriangle(int a, int b, int c, NavArea area);
  // Adds a convex polygon as a fan of triangles; points in either winding.
  void addPolygon(const std::vector<Vec3>& points, NavArea area);
  size_t triangleCount() const { return areas.size(); }
};

// Bake parameters in metres; the defaults suit a bus-sized route on town roads.
struct NavBuildSettings {
  float cellSize = 0.5f;     // horizontal voxel, 0.3..0.6
  float cellHeight = 0.2f;   // vertical voxel
  float agentRadius = 0.5f;  // walls are kept this far from the mesh edge
  float agentHeight = 2.0f;
  float agentClimb = 0.4f;  // kerbs (0.15) are climbable
  float maxSlopeDeg = 35.0f;
  int tileSize = 128;  // cells per tile side: 64 m tiles at 0.5 m cells
};

struct NavBakeReport {
  bool ok = false;
  bool fromCache = false;
  double seconds = 0;  // bake or load time
  int tiles = 0;
  std::string error;
};

class NavMesh {
 public:
  NavMesh();
  ~NavMesh();
  NavMesh(const NavMesh&) = delete;
  NavMesh& operator=(const NavMesh&) = delete;

  // Index of an area by its name ("Walkable" 0, "Not Walkable" 1, "Jump" 2); -1 for an unknown name.
  static int areaFromName(const std::string& name);
  // Hash of the geometry and the settings: the key of the bake cache.
  static uint64_t inputHash(const NavInput& input, const NavBuildSettings& settings);

  // Bakes every tile; a 1.5 km town takes about a second.
  NavBakeReport build(const NavInput& input, const NavBuildSettings& settings = {});
  // Loads <cacheDir>/navmesh-<hash>.bin when it matches the input, else bakes and writes it.
  NavBakeReport buildCached(const NavInput& input, const std::string& cacheDir,
                            const NavBuildSettings& settings = {});
  bool save(const std::string& path, uint64_t hash) const;
  // False (and the mesh unchanged) when the file is missing, damaged or baked from other input;
  // `why` says what check failed and stays empty when the file is simply not there.
  bool load(const std::string& path, uint64_t expectedHash, std::string* why = nullptr);
  // The same from the file's bytes (the fuzz target feeds this).
  bool loadBytes(const std::string& bytes, uint64_t expectedHash, std::string* why = nullptr);

  bool ready() const;
  int tileCount() const;
  int polygonCount() const;
  // Corner points of the straight path from `from` to `to` over the areas in `areaMask`.
  // Empty when either end is off the mesh; a partial path (complete = false) when `to` cannot
  // be reached, ending at the reachable point nearest to it.
  std::vector<Vec3> findPath(const Vec3& from, const Vec3& to, int areaMask = kNavAllAreas,
                             bool* complete = nullptr);
  // The nearest point on the mesh within `radius` metres horizontally; false if none.
  bool nearestPoint(const Vec3& p, float radius, Vec3* out);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace gs
