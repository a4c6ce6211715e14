#pragma once
// Internal to platform/nav: Recast's bake of one tile of the navigation mesh at a time.
#include <DetourNavMesh.h>

#include <vector>

#include "platform/nav/nav_mesh.h"

namespace gs {

class NavTileBuilder {
 public:
  NavTileBuilder(const NavInput& input, const NavBuildSettings& settings);
  bool valid() const { return tilesX_ > 0 && tilesZ_ > 0; }
  int tilesX() const { return tilesX_; }
  int tilesZ() const { return tilesZ_; }
  dtNavMeshParams meshParams() const;
  // Detour tile data (dtAlloc'ed, owned by the caller), or nullptr for a tile with no polygons.
  unsigned char* buildTile(int tx, int tz, int* size) const;

 private:
  const NavInput& input_;
  NavBuildSettings s_;
  std::vector<unsigned char> rcAreas_;
  float bmin_[3] = {0, 0, 0};
  float bmax_[3] = {0, 0, 0};
  float tileWorld_ = 0;
  int tilesX_ = 0;
  int tilesZ_ = 0;
  std::vector<std::vector<int>> binned_;  // triangle indices per tile (with the border)
};

}  // namespace gs
