#pragma once
// Internal to platform/nav: the checks a cached bake passes before Detour sees it. Detour trusts
// its tile data completely, so a damaged file would otherwise crash the tile loader.
#include <DetourNavMesh.h>

#include <string>

namespace gs {

// "" when the mesh parameters can come from a bake of ours, otherwise what is wrong.
std::string checkNavParams(const dtNavMeshParams& p, int tileCount);
// "" when `size` bytes of tile data hold exactly what their header says, every index in them
// stays inside the tile and the tile sits where the mesh parameters put it.
std::string checkNavTile(const unsigned char* data, int size, const dtNavMeshParams& params);

}  // namespace gs
