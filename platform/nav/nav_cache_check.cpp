/*
 * Checks the mesh parameters and raw tile bytes of a cached bake before Detour uses them;
 * checkNavParams and checkNavTile return an empty string or a message naming the first problem
 * found. checkNavTile has layOut turn the bytes into typed pointers, then tests the header, the
 * tile's place, the vertices, the polygons and the search tree. The order matters: later steps
 * index arrays and compare numbers that earlier ones have bounded. Nothing is copied or changed.
 */
#include "platform/nav/nav_cache_check.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace gs {
namespace {

constexpr int kMaxCount = 1 << 20;
constexpr float kMinTileWidth = 1, kMaxTileWidth = 10000;
constexpr int kMaxTileIndex = 1 << 12;
// Two bits of edge flags per triangle edge; the low bit marks an edge on the polygon's outline.
constexpr unsigned char kAnyOutlineEdge = 0x15;

// Every point of the tile within its bounds (a little slack for rounding).
bool inside(const float* v, int n, const dtMeshHeader& h) {
  // A NaN coordinate fails both comparisons and would count as inside, so checkNavTile runs
  // finite() over the same numbers first.
  for (int i = 0; i < n; ++i)
    for (int a = 0; a < 3; ++a)
      if (v[i * 3 + a] < h.bmin[a] - 1 || v[i * 3 + a] > h.bmax[a] + 1) return false;
  return true;
}

int64_t align4(int64_t x) { return (x + 3) & ~int64_t(3); }

bool finite(const float* v, int n) {
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}

// Pointers into the caller's tile buffer, set by layOut once the total size has matched and valid
// as long as that buffer. The link and off-mesh sections have no pointer because no check reads
// them.
struct Layout {
  const dtMeshHeader* header = nullptr;
  const float* verts = nullptr;
  const dtPoly* polys = nullptr;
  const dtPolyDetail* details = nullptr;
  const float* detailVerts = nullptr;
  const unsigned char* detailTris = nullptr;
  const dtBVNode* nodes = nullptr;
};

// The sections in the order Detour lays them out, each rounded up to 4 bytes.
std::string layOut(const unsigned char* data, int size, Layout& l) {
  if (size < static_cast<int>(sizeof(dtMeshHeader))) return "tile shorter than its header";
  const auto* h = reinterpret_cast<const dtMeshHeader*>(data);
  if (h->magic != DT_NAVMESH_MAGIC || h->version != DT_NAVMESH_VERSION)
    return "tile header has a wrong magic or version";
  const int counts[] = {h->vertCount,       h->polyCount,      h->maxLinkCount, h->detailMeshCount,
                        h->detailVertCount, h->detailTriCount, h->bvNodeCount,  h->offMeshConCount};
  for (int c : counts)
    if (c < 0 || c > kMaxCount) return "tile header has a count out of range";
  const int64_t sizes[] = {align4(sizeof(dtMeshHeader)),
                           align4(int64_t(sizeof(float)) * 3 * h->vertCount),
                           align4(int64_t(sizeof(dtPoly)) * h->polyCount),
                           align4(int64_t(sizeof(dtLink)) * h->maxLinkCount),
                           align4(int64_t(sizeof(dtPolyDetail)) * h->detailMeshCount),
                           align4(int64_t(sizeof(float)) * 3 * h->detailVertCount),
                           align4(int64_t(4) * h->detailTriCount),
                           align4(int64_t(sizeof(dtBVNode)) * h->bvNodeCount),
                           align4(int64_t(sizeof(dtOffMeshConnection)) * h->offMeshConCount)};
  int64_t offsets[9] = {};
  int64_t total = 0;
  for (int i = 0; i < 9; ++i) offsets[i] = total, total += sizes[i];
  // An exact match puts every section inside the buffer, so the pointers below need no bounds
  // check of their own. Up to here l is untouched.
  if (total != size)
    return "tile holds " + std::to_string(size) + " bytes, its header says " + std::to_string(total);
  l.header = h;
  l.verts = reinterpret_cast<const float*>(data + offsets[1]);
  l.polys = reinterpret_cast<const dtPoly*>(data + offsets[2]);
  l.details = reinterpret_cast<const dtPolyDetail*>(data + offsets[4]);
  l.detailVerts = reinterpret_cast<const float*>(data + offsets[5]);
  l.detailTris = data + offsets[6];
  l.nodes = reinterpret_cast<const dtBVNode*>(data + offsets[7]);
  return "";
}

std::string checkHeader(const dtMeshHeader& h) {
  // Our bakes have no off-mesh links; Detour writes the link free list from its last entry.
  if (h.offMeshConCount != 0 || h.offMeshBase != h.polyCount) return "tile has off-mesh links";
  // checkPolys reads details[i] for each polygon i, which relies on these two counts being equal.
  // A tile without polygons is let through here.
  if (h.polyCount > 0 && (h.maxLinkCount < 1 || h.detailMeshCount != h.polyCount))
    return "tile has too few links or detail meshes";
  // NaN compares false with everything, so the range tests in checkPlace would let it through.
  if (!finite(h.bmin, 3) || !finite(h.bmax, 3) || !std::isfinite(h.bvQuantFactor) ||
      !std::isfinite(h.walkableHeight) || !std::isfinite(h.walkableRadius) || !std::isfinite(h.walkableClimb))
    return "tile header has a non-finite number";
  return "";
}

std::string checkPolys(const Layout& l) {
  const dtMeshHeader& h = *l.header;
  for (int i = 0; i < h.polyCount; ++i) {
    const dtPoly& p = l.polys[i];
    // The upper limit also bounds the loop below, as verts and neis have DT_VERTS_PER_POLYGON
    // entries.
    if (p.getType() != DT_POLYTYPE_GROUND || p.vertCount < 3 || p.vertCount > DT_VERTS_PER_POLYGON)
      return "polygon " + std::to_string(i) + " has a wrong type or corner count";
    for (int j = 0; j < p.vertCount; ++j) {
      if (p.verts[j] >= h.vertCount) return "polygon " + std::to_string(i) + " names a missing vertex";
      bool external = p.neis[j] & DT_EXT_LINK;
      // Detour stores a neighbour as its index plus one and 0 for no neighbour, so with 10
      // polygons the values 0 to 10 are valid. An edge with DT_EXT_LINK leads to another tile and
      // holds no polygon index.
      if (!external && p.neis[j] > h.polyCount)
        return "polygon " + std::to_string(i) + " names a missing neighbour";
    }
    const dtPolyDetail& d = l.details[i];
    // Detour's nearest-point search takes a polygon's detail triangles as covering it.
    if (d.triCount < p.vertCount - 2) return "detail mesh " + std::to_string(i) + " has too few triangles";
    // Added in 64 bits, because a base near the top of its 32-bit range would wrap round to a
    // small sum and pass.
    if (int64_t(d.vertBase) + d.vertCount > h.detailVertCount ||
        int64_t(d.triBase) + d.triCount > h.detailTriCount)
      return "detail mesh " + std::to_string(i) + " reaches past the tile";
    // ... and looks among the triangles' edges flagged as the polygon's outline for the nearest.
    bool outlined = false;
    for (int t = 0; t < d.triCount; ++t) {
      const unsigned char* tri = l.detailTris + (size_t(d.triBase) + t) * 4;
      // Indices below p.vertCount name the polygon's corners and the rest its own detail vertices:
      // with 4 corners and 2 detail vertices, 0 to 3 are corners, 4 and 5 are detail vertices and
      // 6 is refused.
      for (int k = 0; k < 3; ++k)
        if (tri[k] >= p.vertCount + d.vertCount)
          return "detail mesh " + std::to_string(i) + " names a missing vertex";
      outlined |= (tri[3] & kAnyOutlineEdge) != 0;
    }
    if (!outlined) return "detail mesh " + std::to_string(i) + " has no outline edge";
  }
  return "";
}

std::string checkTree(const Layout& l) {
  const dtMeshHeader& h = *l.header;
  for (int i = 0; i < h.bvNodeCount; ++i) {
    // With 8 nodes, node 3 may hold -5, which skips to 8, the end, but not -6. The negation is
    // done in 64 bits because the lowest int has no positive counterpart.
    int idx = l.nodes[i].i;
    // A leaf names its polygon; an inner node skips its subtree, never past the end.
    if (idx >= 0 ? idx >= h.polyCount : -int64_t(idx) > h.bvNodeCount - i)
      return "search tree node " + std::to_string(i) + " points outside the tile";
  }
  return "";
}

// A tile sits in its own slot of the grid and its bounds lie in that slot.
std::string checkPlace(const dtMeshHeader& h, const dtNavMeshParams& p) {
  if (h.x < 0 || h.y < 0 || h.x >= kMaxTileIndex || h.y >= kMaxTileIndex || h.layer != 0)
    return "tile is at an impossible place";
  float x0 = p.orig[0] + h.x * p.tileWidth, z0 = p.orig[2] + h.y * p.tileHeight;
  // A whole tile of slack: with an origin of 0 and 64 m tiles, slot 2 spans 128 to 192, and bounds
  // from 64 to 256 pass.
  float slack = p.tileWidth;
  if (h.bmin[0] < x0 - slack || h.bmax[0] > x0 + p.tileWidth + slack || h.bmin[2] < z0 - slack ||
      h.bmax[2] > z0 + p.tileHeight + slack || h.bmin[0] > h.bmax[0] || h.bmin[1] > h.bmax[1] ||
      h.bmin[2] > h.bmax[2])
    return "tile bounds lie outside its place";
  return "";
}

}  // namespace

std::string checkNavParams(const dtNavMeshParams& p, int tileCount) {
  if (!finite(p.orig, 3) || !std::isfinite(p.tileWidth) || !std::isfinite(p.tileHeight) || p.tileWidth <= 0 ||
      p.tileHeight <= 0)
    return "mesh parameters are not finite or not positive";
  // Queries walk every tile slot their box covers: a tiny tile would make that billions.
  if (p.tileWidth < kMinTileWidth || p.tileWidth > kMaxTileWidth || p.tileHeight != p.tileWidth)
    return "mesh tiles are " + std::to_string(p.tileWidth) + " by " + std::to_string(p.tileHeight) + " m";
  // The exponent when n is an exact power of two, else -1: 64 gives 6, 48 stops at 64 and gives
  // -1, and so does zero or a negative number.
  auto bits = [](int n) {
    int b = 0;
    while (b < 31 && (1 << b) < n) ++b;
    return (1 << b) == n ? b : -1;
  };
  int tileBits = bits(p.maxTiles), polyBits = bits(p.maxPolys);
  // In a 32-bit reference the tile and polygon index share the space with a salt, for which Detour
  // wants at least 10 bits; 64 tiles of 65536 polygons use 6 + 16 = 22.
  if (tileBits < 0 || polyBits < 0 || tileBits + polyBits > 22)
    return "mesh parameters have a wrong tile or polygon count";
  if (tileCount <= 0 || tileCount > p.maxTiles) return "file holds " + std::to_string(tileCount) + " tiles";
  return "";
}

std::string checkNavTile(const unsigned char* data, int size, const dtNavMeshParams& p) {
  Layout l;
  if (auto err = layOut(data, size, l); !err.empty()) return err;
  if (auto err = checkHeader(*l.header); !err.empty()) return err;
  if (auto err = checkPlace(*l.header, p); !err.empty()) return err;
  if (!finite(l.verts, 3 * l.header->vertCount) || !finite(l.detailVerts, 3 * l.header->detailVertCount))
    return "tile has a non-finite vertex";
  if (!inside(l.verts, l.header->vertCount, *l.header) ||
      !inside(l.detailVerts, l.header->detailVertCount, *l.header))
    return "tile has a vertex outside its bounds";
  if (auto err = checkPolys(l); !err.empty()) return err;
  return checkTree(l);
}

}  // namespace gs
