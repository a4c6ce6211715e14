#include "platform/nav/nav_mesh.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/core/files.h"
#include "platform/core/hash.h"
#include "platform/core/log.h"
#include "platform/nav/nav_cache_check.h"
#include "platform/nav/nav_tile_builder.h"

namespace gs {
namespace {

constexpr uint32_t kMagic = 0x4d4e5347;  // "GSNM"
constexpr uint32_t kVersion = 3;         // 3: the header holds a checksum of the tiles
// A bake of the whole town is a few MiB; a file far bigger is not one of ours.
constexpr size_t kMaxCacheBytes = 256 * kMiB;
constexpr int kMaxNodes = 16384;
constexpr int kMaxPathPolys = 4096;

struct FileHeader {
  uint32_t magic;
  uint32_t version;
  uint64_t hash;
  uint64_t payloadHash;  // of every byte after the header: a changed byte Detour would take is caught
  dtNavMeshParams params;
  int32_t tileCount;
};

struct TileHeader {
  // Stored so that addTile can put the tile back in the same slot with the same salt.
  dtTileRef ref;
  int32_t dataSize;
};

double secondsSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void fnv(uint64_t& h, const void* data, size_t n) { h = fnv1a(data, n, h); }

// Bakes of earlier content are never read again; keep only the current one.
void removeStaleBakes(const std::string& dir, const std::string& keep) {
  std::error_code ec;
  for (auto& e : std::filesystem::directory_iterator(dir, ec)) {
    std::string n = e.path().filename().string();
    // The prefix and extension tests spare other files in the directory, including save's
    // temporary ones, whose extension is .tmp- and six characters.
    if (n != keep && n.rfind("navmesh-", 0) == 0 && e.path().extension() == ".bin")
      std::filesystem::remove(e.path(), ec);
  }
}

}  // namespace

struct NavMesh::Impl {
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;

  ~Impl() { reset(); }
  void reset() {
    // The query points into the mesh, so it goes first. Clearing both pointers lets reset run
    // again, as it does from the destructor.
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
    query = nullptr;
    mesh = nullptr;
  }
  // Needs mesh to be set. When init fails, query stays non-null and ready() would report true, so
  // callers reset() on false.
  bool attachQuery() {
    query = dtAllocNavMeshQuery();
    return query && dtStatusSucceed(query->init(mesh, kMaxNodes));
  }
};

int NavInput::addVertex(const Vec3& v) {
  verts.insert(verts.end(), {v.x, v.y, v.z});
  return static_cast<int>(verts.size() / 3) - 1;
}

// areas must grow by one for every three indices; NavTileBuilder gives up on input where the two
// disagree.
void NavInput::addTriangle(int a, int b, int c, NavArea area) {
  tris.insert(tris.end(), {a, b, c});
  areas.push_back(area);
}

void NavInput::addPolygon(const std::vector<Vec3>& points, NavArea area) {
  if (points.size() < 3) return;
  // Recast wants triangles wound so their normal points up (counter-clockwise seen from below).
  float twiceArea = 0;
  // Twice the signed area in the x-z plane. The square (0,0), (1,0), (1,1), (0,1) gives 2, a
  // winding whose normal points down, so b and c are swapped below.
  for (size_t i = 0; i < points.size(); ++i) {
    const Vec3& a = points[i];
    const Vec3& b = points[(i + 1) % points.size()];
    twiceArea += a.x * b.z - b.x * a.z;
  }
  int first = addVertex(points[0]);
  for (size_t i = 1; i < points.size(); ++i) addVertex(points[i]);
  // A fan of n - 2 triangles around the first point: four points give 0,1,2 and 0,2,3, or 0,2,1
  // and 0,3,2 when swapped.
  for (size_t i = 1; i + 1 < points.size(); ++i) {
    int b = first + static_cast<int>(i), c = b + 1;
    if (twiceArea > 0) std::swap(b, c);
    addTriangle(first, b, c, area);
  }
}

NavMesh::NavMesh() : impl_(std::make_unique<Impl>()) {}
NavMesh::~NavMesh() = default;

int NavMesh::areaFromName(const std::string& name) {
  static const std::pair<const char*, NavArea> kNames[] = {
      {"Walkable", NavArea::Walkable}, {"Not Walkable", NavArea::NotWalkable}, {"Jump", NavArea::Jump}};
  for (auto& [n, a] : kNames)
    if (name == n) return static_cast<int>(a);
  return -1;
}

namespace {

struct BakedTile {
  unsigned char* data = nullptr;  // dtAlloc'ed, or null for a tile with no polygons
  int size = 0;
};

// Every tile of the builder, in row order, baked on up to kBakeThreads threads (each tile's bake
// reads only the input, so they need no locks).
constexpr unsigned kBakeThreads = 8;
std::vector<BakedTile> bakeTiles(const NavTileBuilder& builder) {
  const int tiles = builder.tilesX() * builder.tilesZ();
  std::vector<BakedTile> out(static_cast<size_t>(tiles));
  std::atomic<int> next{0};
  auto work = [&] {
    for (int i = next++; i < tiles; i = next++)
      out[static_cast<size_t>(i)].data =
          builder.buildTile(i % builder.tilesX(), i / builder.tilesX(), &out[static_cast<size_t>(i)].size);
  };
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u,
                                      std::min(kBakeThreads, static_cast<unsigned>(tiles)));
  std::vector<std::thread> helpers;
  for (unsigned k = 1; k < threads; ++k) helpers.emplace_back(work);
  work();
  for (auto& h : helpers) h.join();
  return out;
}

}  // namespace

uint64_t NavMesh::inputHash(const NavInput& input, const NavBuildSettings& s) {
  uint64_t h = kFnvSeed;
  fnv(h, &kVersion, sizeof kVersion);
  fnv(h, input.verts.data(), input.verts.size() * sizeof(float));
  fnv(h, input.tris.data(), input.tris.size() * sizeof(int));
  fnv(h, input.areas.data(), input.areas.size());
  const float fs[] = {s.cellSize, s.cellHeight, s.agentRadius, s.agentHeight, s.agentClimb, s.maxSlopeDeg};
  fnv(h, fs, sizeof fs);
  fnv(h, &s.tileSize, sizeof s.tileSize);
  return h;
}

NavBakeReport NavMesh::build(const NavInput& input, const NavBuildSettings& settings) {
  auto t0 = std::chrono::steady_clock::now();
  NavBakeReport report;
  NavTileBuilder builder(input, settings);
  if (!builder.valid()) {
    report.error = "navigation input has no triangles";
    return report;
  }
  impl_->reset();
  impl_->mesh = dtAllocNavMesh();
  dtNavMeshParams params = builder.meshParams();
  if (!impl_->mesh || dtStatusFailed(impl_->mesh->init(&params))) {
    report.error = "navigation mesh could not be initialised";
    impl_->reset();
    return report;
  }
  // The tiles are baked side by side, then added in row order, so the mesh (and every polygon
  // reference in it) is the same whatever the number of threads.
  for (BakedTile& t : bakeTiles(builder)) {
    if (!t.data) continue;
    if (dtStatusFailed(impl_->mesh->addTile(t.data, t.size, DT_TILE_FREE_DATA, 0, nullptr))) {
      dtFree(t.data);
      continue;
    }
    ++report.tiles;
  }
  if (report.tiles == 0 || !impl_->attachQuery()) {
    report.error = "navigation bake produced no polygons";
    impl_->reset();
    return report;
  }
  report.ok = true;
  report.seconds = secondsSince(t0);
  return report;
}

NavBakeReport NavMesh::buildCached(const NavInput& input, const std::string& cacheDir,
                                   const NavBuildSettings& settings) {
  uint64_t hash = inputHash(input, settings);
  char name[64];
  std::snprintf(name, sizeof name, "navmesh-%016llx.bin", static_cast<unsigned long long>(hash));
  std::string path = (std::filesystem::path(cacheDir) / name).string();
  auto t0 = std::chrono::steady_clock::now();
  std::string why;
  // load leaves why empty for a missing file, which keeps a first bake from being reported as
  // damage below.
  if (load(path, hash, &why)) {
    NavBakeReport r;
    r.ok = r.fromCache = true;
    r.seconds = secondsSince(t0);
    r.tiles = tileCount();
    return r;
  }
  std::error_code ec;
  // A cache that fails a check is only a cost: drop it and bake again.
  if (!why.empty() && std::filesystem::remove(path, ec))
    logWarning("navmesh cache " + path + " is damaged (" + why + "); deleted it and baking again");
  NavBakeReport r = build(input, settings);
  if (r.ok) {
    std::filesystem::create_directories(cacheDir, ec);
    // A cache that cannot be written only costs the next load a bake.
    if (save(path, hash)) removeStaleBakes(cacheDir, name);
  }
  return r;
}

namespace {

bool writeAll(int fd, const void* data, size_t n) {
  auto* p = static_cast<const char*>(data);
  while (n > 0) {
    // write may take fewer bytes than asked, so p and n advance by what was written; a call
    // interrupted by a signal is repeated.
    ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

}  // namespace

bool NavMesh::save(const std::string& path, uint64_t hash) const {
  if (!impl_->mesh) return false;
  const dtNavMesh& mesh = *impl_->mesh;
  FileHeader header{kMagic, kVersion, hash, kFnvSeed, *mesh.getParams(), 0};
  // Each tile's header as it is written, padding cleared, so the checksum is of the file's bytes.
  std::vector<std::pair<TileHeader, const dtMeshTile*>> tiles;
  for (int i = 0; i < mesh.getMaxTiles(); ++i) {
    const dtMeshTile* t = mesh.getTile(i);
    if (!t || !t->header || t->dataSize <= 0) continue;
    TileHeader th;
    std::memset(&th, 0, sizeof th);
    th.ref = mesh.getTileRef(t);
    th.dataSize = t->dataSize;
    fnv(header.payloadHash, &th, sizeof th);
    fnv(header.payloadHash, t->data, static_cast<size_t>(t->dataSize));
    tiles.emplace_back(th, t);
  }
  header.tileCount = static_cast<int32_t>(tiles.size());
  // Written to a fresh file beside the target and renamed, so a reader never sees half a file;
  // mkstemp makes a new file, so a planted link cannot send the bytes elsewhere.
  std::string tmp = path + ".tmp-XXXXXX";
  int fd = ::mkstemp(tmp.data());
  if (fd < 0) return false;
  bool ok = writeAll(fd, &header, sizeof header);
  for (size_t i = 0; ok && i < tiles.size(); ++i) {
    const auto& [th, t] = tiles[i];
    ok = writeAll(fd, &th, sizeof th) && writeAll(fd, t->data, static_cast<size_t>(t->dataSize));
  }
  ok = ::close(fd) == 0 && ok;
  std::error_code ec;
  if (ok) std::filesystem::rename(tmp, path, ec);
  if (!ok || ec) std::filesystem::remove(tmp, ec);
  return ok && !ec;
}

namespace {

// The file checked piece by piece: Detour trusts whatever tile data it is given.
dtNavMesh* parseCache(const std::string& bytes, uint64_t expectedHash, std::string& error) {
  FileHeader header{};
  if (bytes.size() < sizeof header) return error = "shorter than its header", nullptr;
  std::memcpy(&header, bytes.data(), sizeof header);
  if (header.magic != kMagic || header.version != kVersion)
    return error = "not a bake of this version", nullptr;
  if (header.hash != expectedHash) return error = "baked from other content", nullptr;
  uint64_t payloadHash = kFnvSeed;
  fnv(payloadHash, bytes.data() + sizeof header, bytes.size() - sizeof header);
  if (payloadHash != header.payloadHash) return error = "checksum", nullptr;
  if (auto err = checkNavParams(header.params, header.tileCount); !err.empty()) return error = err, nullptr;
  std::unique_ptr<dtNavMesh, void (*)(dtNavMesh*)> mesh(dtAllocNavMesh(), dtFreeNavMesh);
  if (!mesh || dtStatusFailed(mesh->init(&header.params))) return error = "mesh parameters refused", nullptr;
  size_t at = sizeof header;
  for (int i = 0; i < header.tileCount; ++i) {
    TileHeader th{};
    if (bytes.size() - at < sizeof th) return error = "ends inside tile " + std::to_string(i), nullptr;
    std::memcpy(&th, bytes.data() + at, sizeof th);
    at += sizeof th;
    if (th.dataSize <= 0 || static_cast<size_t>(th.dataSize) > bytes.size() - at)
      return error = "tile " + std::to_string(i) + " is cut short", nullptr;
    auto* data = static_cast<unsigned char*>(dtAlloc(th.dataSize, DT_ALLOC_PERM));
    if (!data) return error = "out of memory", nullptr;
    std::memcpy(data, bytes.data() + at, static_cast<size_t>(th.dataSize));
    at += static_cast<size_t>(th.dataSize);
    std::string bad = checkNavTile(data, th.dataSize, header.params);
    if (bad.empty() && reinterpret_cast<dtMeshHeader*>(data)->polyCount > header.params.maxPolys)
      bad = "tile has more polygons than the mesh allows";
    if (bad.empty() && dtStatusFailed(mesh->addTile(data, th.dataSize, DT_TILE_FREE_DATA, th.ref, nullptr)))
      bad = "tile refused by the mesh";
    if (!bad.empty()) {
      dtFree(data);
      return error = "tile " + std::to_string(i) + ": " + bad, nullptr;
    }
  }
  if (at != bytes.size()) return error = "has bytes after its last tile", nullptr;
  return mesh.release();
}

}  // namespace

bool NavMesh::load(const std::string& path, uint64_t expectedHash, std::string* why) {
  if (why) why->clear();
  std::error_code ec;
  // No cache yet is no damage; anything else that is there must be a plain file of sane size.
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return false;
  std::string bytes;
  if (auto err = readFileLimited(path, kMaxCacheBytes, bytes); !err.empty()) {
    if (why) *why = err;
    return false;
  }
  return loadBytes(bytes, expectedHash, why);
}

// The bytes are parsed into a separate mesh first, so a failed check leaves the current one in
// place. It is dropped only once the new mesh is complete.
bool NavMesh::loadBytes(const std::string& bytes, uint64_t expectedHash, std::string* why) {
  std::string error;
  dtNavMesh* mesh = parseCache(bytes, expectedHash, error);
  if (!mesh) {
    if (why) *why = error;
    return false;
  }
  impl_->reset();
  impl_->mesh = mesh;
  if (!impl_->attachQuery()) {
    impl_->reset();
    if (why) *why = "query could not be set up";
    return false;
  }
  return true;
}

bool NavMesh::ready() const { return impl_->query != nullptr; }

int NavMesh::tileCount() const {
  if (!impl_->mesh) return 0;
  int n = 0;
  const dtNavMesh& mesh = *impl_->mesh;
  for (int i = 0; i < mesh.getMaxTiles(); ++i) {
    const dtMeshTile* t = mesh.getTile(i);
    if (t && t->header) ++n;
  }
  return n;
}

int NavMesh::polygonCount() const {
  if (!impl_->mesh) return 0;
  int n = 0;
  const dtNavMesh& mesh = *impl_->mesh;
  for (int i = 0; i < mesh.getMaxTiles(); ++i) {
    const dtMeshTile* t = mesh.getTile(i);
    if (t && t->header) n += t->header->polyCount;
  }
  return n;
}

namespace {

dtPolyRef nearestPoly(dtNavMeshQuery& q, const dtQueryFilter& filter, const Vec3& p, float* onMesh) {
  // Close first (the usual case: on the road), then a wider net for a marker beside it.
  static const float kExtents[][3] = {{4, 4, 4}, {25, 10, 25}};
  for (auto& ext : kExtents) {
    dtPolyRef ref = 0;
    // findNearestPoly also succeeds when the box holds no polygon and then leaves ref at 0, so
    // both are tested. The extents are half sizes: the first box is 8 m on a side.
    if (dtStatusSucceed(q.findNearestPoly(&p.x, ext, &filter, &ref, onMesh)) && ref) return ref;
  }
  return 0;
}

}  // namespace

std::vector<Vec3> NavMesh::findPath(const Vec3& from, const Vec3& to, int areaMask, bool* complete) {
  if (complete) *complete = false;
  std::vector<Vec3> corners;
  if (!impl_->query) return corners;
  dtNavMeshQuery& q = *impl_->query;
  dtQueryFilter filter;
  // A polygon passes when its flags share a bit with the mask. buildTile sets the flag to 1 <<
  // area, so mask 1 allows Walkable only and 5 also allows Jump.
  filter.setIncludeFlags(static_cast<unsigned short>(areaMask));
  Vec3 start, end;
  dtPolyRef startRef = nearestPoly(q, filter, from, &start.x);
  dtPolyRef endRef = nearestPoly(q, filter, to, &end.x);
  if (!startRef || !endRef) return corners;
  std::vector<dtPolyRef> polys(kMaxPathPolys);
  int polyCount = 0;
  dtStatus st =
      q.findPath(startRef, endRef, &start.x, &end.x, &filter, polys.data(), &polyCount, kMaxPathPolys);
  if (dtStatusFailed(st) || polyCount == 0) return corners;
  Vec3 target = end;
  // A partial path ends on some other polygon: aim for the closest point of that one instead.
  if (polys[polyCount - 1] != endRef) q.closestPointOnPoly(polys[polyCount - 1], &end.x, &target.x, nullptr);
  std::vector<float> pts(kMaxPathPolys * 3);
  int n = 0;
  // Pulls the polygon corridor tight into corner points. n stays 0 if this fails, which gives an
  // empty result.
  q.findStraightPath(&start.x, &target.x, polys.data(), polyCount, pts.data(), nullptr, nullptr, &n,
                     kMaxPathPolys);
  corners.reserve(n);
  for (int i = 0; i < n; ++i) corners.emplace_back(pts[i * 3], pts[i * 3 + 1], pts[i * 3 + 2]);
  if (complete) *complete = polys[polyCount - 1] == endRef && !dtStatusDetail(st, DT_PARTIAL_RESULT);
  return corners;
}

bool NavMesh::nearestPoint(const Vec3& p, float radius, Vec3* out) {
  if (!impl_->query) return false;
  dtQueryFilter filter;
  // Half extents: radius on x and z, 10 m up and down. The default filter accepts any polygon with
  // at least one flag set.
  const float ext[3] = {radius, 10.0f, radius};
  dtPolyRef ref = 0;
  Vec3 pt;
  if (dtStatusFailed(impl_->query->findNearestPoly(&p.x, ext, &filter, &ref, &pt.x)) || !ref) return false;
  if (out) *out = pt;
  return true;
}

}  // namespace gs
