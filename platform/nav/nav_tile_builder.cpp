/*
 * Turns input triangles into Detour tile data, one square tile at a time. The constructor maps
 * areas to Recast's, clears triangles that are too steep and lists for each tile the triangles
 * that can affect it. buildTile rasterises one such list and takes it through spans, regions,
 * contours and polygons to a finished byte block, while meshParams describes the same grid to
 * Detour. When the constructor returns early there are no lists to read, so NavMesh::build tests
 * valid() before it uses the rest.
 */
#include "platform/nav/nav_tile_builder.h"

#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace gs {
namespace {

// Recast keeps the highest area id where surfaces overlap, so a road laid over a kerb strip
// stays Walkable; "Not Walkable" is Recast's null area and never becomes a polygon.
unsigned char toRecastArea(NavArea a) {
  switch (a) {
    case NavArea::Walkable:
      return 2;
    case NavArea::Jump:
      return 1;
    case NavArea::NotWalkable:
      return RC_NULL_AREA;
  }
  return RC_NULL_AREA;
}

// Undoes toRecastArea and gives the bit that query masks use: 2 becomes 1 for Walkable, and 1
// becomes 4 for Jump. A flag of 0 matches no mask.
unsigned short flagsOfRecastArea(unsigned char area) {
  if (area == 2) return 1 << static_cast<int>(NavArea::Walkable);
  if (area == 1) return 1 << static_cast<int>(NavArea::Jump);
  return 0;
}

unsigned int nextPow2(unsigned int v) {
  unsigned int p = 1;
  while (p < v) p <<= 1;
  return p;
}

int log2i(unsigned int v) {
  int r = 0;
  while (v >>= 1) ++r;
  return r;
}

template <typename T, void (*Free)(T*)>
struct RcDeleter {
  void operator()(T* p) const { Free(p); }
};
using HeightfieldPtr = std::unique_ptr<rcHeightfield, RcDeleter<rcHeightfield, rcFreeHeightField>>;
using CompactPtr =
    std::unique_ptr<rcCompactHeightfield, RcDeleter<rcCompactHeightfield, rcFreeCompactHeightfield>>;
using ContoursPtr = std::unique_ptr<rcContourSet, RcDeleter<rcContourSet, rcFreeContourSet>>;
using PolyMeshPtr = std::unique_ptr<rcPolyMesh, RcDeleter<rcPolyMesh, rcFreePolyMesh>>;
using DetailPtr = std::unique_ptr<rcPolyMeshDetail, RcDeleter<rcPolyMeshDetail, rcFreePolyMeshDetail>>;

}  // namespace

NavTileBuilder::NavTileBuilder(const NavInput& input, const NavBuildSettings& settings)
    : input_(input), s_(settings) {
  int nv = static_cast<int>(input.verts.size() / 3);
  int nt = static_cast<int>(input.triangleCount());
  if (nv == 0 || nt == 0 || input.tris.size() != static_cast<size_t>(nt) * 3) return;
  rcCalcBounds(input.verts.data(), nv, bmin_, bmax_);
  rcAreas_.resize(nt);
  for (int i = 0; i < nt; ++i) rcAreas_[i] = toRecastArea(input.areas[i]);
  rcContext ctx(false);
  // Triangles that are too steep become the null area, and so do those facing down, which is why
  // addPolygon settles the winding. They stay in the tile lists and are still rasterised as
  // obstacles.
  rcClearUnwalkableTriangles(&ctx, s_.maxSlopeDeg, input.verts.data(), nv, input.tris.data(), nt,
                             rcAreas_.data());
  tileWorld_ = s_.tileSize * s_.cellSize;
  tilesX_ = static_cast<int>(std::ceil((bmax_[0] - bmin_[0]) / tileWorld_));
  tilesZ_ = static_cast<int>(std::ceil((bmax_[2] - bmin_[2]) / tileWorld_));
  tilesX_ = std::max(tilesX_, 1);
  tilesZ_ = std::max(tilesZ_, 1);
  binned_.assign(static_cast<size_t>(tilesX_) * tilesZ_, {});
  // Each triangle goes to every tile its box touches, border included.
  float border = (std::ceil(s_.agentRadius / s_.cellSize) + 3) * s_.cellSize;
  const float* v = input.verts.data();
  for (int t = 0; t < nt; ++t) {
    float minx = 1e30f, maxx = -1e30f, minz = 1e30f, maxz = -1e30f;
    for (int k = 0; k < 3; ++k) {
      const float* p = v + input.tris[t * 3 + k] * 3;
      minx = std::min(minx, p[0]);
      maxx = std::max(maxx, p[0]);
      minz = std::min(minz, p[2]);
      maxz = std::max(maxz, p[2]);
    }
    // With 64 m tiles and a 2 m border, a triangle from 65 to 70 m gives floor(63 / 64) = 0 and
    // floor(72 / 64) = 1, so it goes to both tiles. The clamps keep the border from reaching off
    // the grid.
    int x0 = std::max(0, static_cast<int>(std::floor((minx - border - bmin_[0]) / tileWorld_)));
    int x1 = std::min(tilesX_ - 1, static_cast<int>(std::floor((maxx + border - bmin_[0]) / tileWorld_)));
    int z0 = std::max(0, static_cast<int>(std::floor((minz - border - bmin_[2]) / tileWorld_)));
    int z1 = std::min(tilesZ_ - 1, static_cast<int>(std::floor((maxz + border - bmin_[2]) / tileWorld_)));
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x) binned_[static_cast<size_t>(z) * tilesX_ + x].push_back(t);
  }
}

dtNavMeshParams NavTileBuilder::meshParams() const {
  dtNavMeshParams p{};
  rcVcopy(p.orig, bmin_);
  p.tileWidth = tileWorld_;
  p.tileHeight = tileWorld_;
  // A 24 by 24 grid has 576 tiles, rounded up to 1024: 10 bits, which leaves 12 for 4096 polygons
  // a tile. checkNavParams expects both counts to be powers of two with at most 22 bits together.
  int tileBits = std::min(log2i(nextPow2(static_cast<unsigned>(tilesX_ * tilesZ_))), 14);
  int polyBits = 22 - tileBits;
  p.maxTiles = 1 << tileBits;
  p.maxPolys = 1 << polyBits;
  return p;
}

unsigned char* NavTileBuilder::buildTile(int tx, int tz, int* size) const {
  const std::vector<int>& tris = binned_[static_cast<size_t>(tz) * tilesX_ + tx];
  if (tris.empty()) return nullptr;
  rcConfig cfg{};
  cfg.cs = s_.cellSize;
  cfg.ch = s_.cellHeight;
  cfg.walkableSlopeAngle = s_.maxSlopeDeg;
  // Height and radius round up and climb rounds down, so that voxel rounding errs on the strict
  // side: a climb of 0.5 m at 0.2 m voxels becomes 2 voxels.
  cfg.walkableHeight = static_cast<int>(std::ceil(s_.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s_.agentClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s_.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
  cfg.tileSize = s_.tileSize;
  // Must match the constructor's border, or triangles in the margin would be missing here. At the
  // defaults it is 1 + 3 = 4 cells, which makes the heightfield 128 + 8 = 136 cells wide.
  cfg.borderSize = cfg.walkableRadius + 3;
  cfg.width = cfg.tileSize + cfg.borderSize * 2;
  cfg.height = cfg.width;
  cfg.detailSampleDist = 6.0f * cfg.cs;
  cfg.detailSampleMaxError = cfg.ch;
  cfg.bmin[0] = bmin_[0] + tx * tileWorld_ - cfg.borderSize * cfg.cs;
  cfg.bmin[1] = bmin_[1] - 1.0f;
  cfg.bmin[2] = bmin_[2] + tz * tileWorld_ - cfg.borderSize * cfg.cs;
  cfg.bmax[0] = bmin_[0] + (tx + 1) * tileWorld_ + cfg.borderSize * cfg.cs;
  cfg.bmax[1] = bmax_[1] + 2.0f;
  cfg.bmax[2] = bmin_[2] + (tz + 1) * tileWorld_ + cfg.borderSize * cfg.cs;

  rcContext ctx(false);
  HeightfieldPtr hf(rcAllocHeightfield());
  if (!hf || !rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return nullptr;
  std::vector<int> idx;
  std::vector<unsigned char> areas;
  idx.reserve(tris.size() * 3);
  areas.reserve(tris.size());
  for (int t : tris) {
    idx.insert(idx.end(), input_.tris.begin() + t * 3, input_.tris.begin() + t * 3 + 3);
    areas.push_back(rcAreas_[t]);
  }
  int nv = static_cast<int>(input_.verts.size() / 3);
  if (!rcRasterizeTriangles(&ctx, input_.verts.data(), nv, idx.data(), areas.data(),
                            static_cast<int>(areas.size()), *hf, cfg.walkableClimb))
    return nullptr;
  // The filters change the area marks of spans, so they run before the compact heightfield is
  // built, which keeps only walkable spans.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);

  CompactPtr chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf))
    return nullptr;
  hf.reset();
  // Shrinks the walkable surface by the agent's radius, so that a path on it can be followed by
  // the agent's centre.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return nullptr;
  if (!rcBuildDistanceField(&ctx, *chf)) return nullptr;
  if (!rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) return nullptr;

  ContoursPtr cset(rcAllocContourSet());
  if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
    return nullptr;
  if (cset->nconts == 0) return nullptr;
  PolyMeshPtr pmesh(rcAllocPolyMesh());
  if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return nullptr;
  DetailPtr dmesh(rcAllocPolyMeshDetail());
  if (!dmesh ||
      !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
    return nullptr;
  // Polygon vertex indices are 16 bits wide and 0xffff marks an unused one.
  if (pmesh->npolys == 0 || pmesh->nverts >= 0xffff) return nullptr;
  // Recast leaves the flags for the caller to fill; a polygon left at 0 would be passed over by
  // findPath and nearestPoint.
  for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = flagsOfRecastArea(pmesh->areas[i]);

  // Zeroed, so no off-mesh links are passed on, as checkHeader demands.
  dtNavMeshCreateParams p{};
  p.verts = pmesh->verts;
  p.vertCount = pmesh->nverts;
  p.polys = pmesh->polys;
  p.polyAreas = pmesh->areas;
  p.polyFlags = pmesh->flags;
  p.polyCount = pmesh->npolys;
  p.nvp = pmesh->nvp;
  p.detailMeshes = dmesh->meshes;
  p.detailVerts = dmesh->verts;
  p.detailVertsCount = dmesh->nverts;
  p.detailTris = dmesh->tris;
  p.detailTriCount = dmesh->ntris;
  p.walkableHeight = s_.agentHeight;
  p.walkableRadius = s_.agentRadius;
  p.walkableClimb = s_.agentClimb;
  p.tileX = tx;
  p.tileY = tz;
  p.tileLayer = 0;
  rcVcopy(p.bmin, pmesh->bmin);
  rcVcopy(p.bmax, pmesh->bmax);
  p.cs = cfg.cs;
  p.ch = cfg.ch;
  p.buildBvTree = true;
  unsigned char* data = nullptr;
  // The block is a copy allocated by Detour, so the Recast meshes can be freed on return. The
  // caller owns it and either hands it to a mesh or releases it with dtFree.
  if (!dtCreateNavMeshData(&p, &data, size)) return nullptr;
  return data;
}

}  // namespace gs
