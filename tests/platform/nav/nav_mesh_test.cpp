/*
 * Bakes small floors into navigation meshes, asks for paths across them, and checks how bakes are
 * saved and loaded again. Most tests share one floor whose middle wall changes area type, so a
 * path's length shows whether it crossed the wall or went round. The cache tests bake once to get
 * a good file, damage or replace it, and bake again from the same input. A bad cache has to be
 * refused and baked afresh, never used or allowed to crash the loader.
 */
#include "platform/nav/nav_mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "platform/core/log.h"
#include "tests/scratch_dir.h"

namespace gs {
namespace {

// A 100 m square floor with a 60 m wall of the given area across the middle, open at the +x end.
NavInput floorWithWall(NavArea wallArea) {
  // The four quads meet along their edges without overlapping, so the wall's area type alone
  // decides whether the middle can be crossed. The opening runs from x = 60 to x = 100.
  NavInput in;
  auto quad = [&](float x0, float z0, float x1, float z1, NavArea a) {
    in.addPolygon({{x0, 0, z0}, {x1, 0, z0}, {x1, 0, z1}, {x0, 0, z1}}, a);
  };
  quad(0, 0, 100, 45, NavArea::Walkable);
  quad(0, 55, 100, 100, NavArea::Walkable);
  quad(60, 45, 100, 55, NavArea::Walkable);
  quad(0, 45, 60, 55, wallArea);
  return in;
}

// An empty or one-point path has length 0, because the loop starts at the second point.
float pathLength(const std::vector<Vec3>& pts) {
  float len = 0;
  for (size_t i = 1; i < pts.size(); ++i) len += glm::distance(pts[i - 1], pts[i]);
  return len;
}

// The numbers are bit positions, not masks: Walkable is 0, so its mask is 1 << 0 = 1. An unknown
// name gives -1, which must not be used as a shift. Names are case-sensitive.
TEST(NavMesh, AreaNamesMatchTheMaskBits) {
  EXPECT_EQ(NavMesh::areaFromName("Walkable"), 0);
  EXPECT_EQ(NavMesh::areaFromName("Not Walkable"), 1);
  EXPECT_EQ(NavMesh::areaFromName("Jump"), 2);
  EXPECT_EQ(NavMesh::areaFromName("walkable"), -1);
}

TEST(NavMesh, PathGoesAroundANotWalkableObstacle) {
  NavMesh nav;
  NavBakeReport r = nav.build(floorWithWall(NavArea::NotWalkable));
  ASSERT_TRUE(r.ok) << r.error;
  // Starts as false, so the true expected below must have been written by findPath.
  bool complete = false;
  auto pts = nav.findPath({20, 0, 20}, {20, 0, 80}, kNavAllAreas, &complete);
  ASSERT_GE(pts.size(), 3u);
  EXPECT_TRUE(complete);
  EXPECT_NEAR(pts.front().x, 20, 0.5f);
  EXPECT_NEAR(pts.back().z, 80, 0.5f);
  // Straight across would be 60 m; round the wall's open end it is much longer.
  EXPECT_GT(pathLength(pts), 100.0f);
  // The wall ends at x = 60, so a path round it must have a point near there; 59 leaves some room
  // for the bake's rounding. By the corners (60, 45) and (60, 55) the way is about 47 + 10 + 47 =
  // 104 m, which is why 100 is the bound above.
  bool passesGap = false;
  for (auto& p : pts) passesGap |= p.x > 59.0f;
  EXPECT_TRUE(passesGap);
}

TEST(NavMesh, MaskDecidesWhetherJumpAreasMayBeCrossed) {
  NavMesh nav;
  ASSERT_TRUE(nav.build(floorWithWall(NavArea::Jump)).ok);
  // With all areas allowed, the path can run straight over the wall: 60 m from z = 20 to z = 80,
  // under the bound of 65.
  auto direct = nav.findPath({20, 0, 20}, {20, 0, 80}, kNavAllAreas);
  EXPECT_LT(pathLength(direct), 65.0f);
  int walkableOnly = 1 << NavMesh::areaFromName("Walkable");
  auto around = nav.findPath({20, 0, 20}, {20, 0, 80}, walkableOnly);
  EXPECT_GT(pathLength(around), 100.0f);
}

// The two floors are 20 m apart with nothing between them. The path must stay on the first, whose
// edge is at x = 40, and report itself incomplete.
TEST(NavMesh, UnreachableTargetGivesAPartialPath) {
  NavInput in;
  in.addPolygon({{0, 0, 0}, {40, 0, 0}, {40, 0, 40}, {0, 0, 40}}, NavArea::Walkable);
  in.addPolygon({{60, 0, 0}, {100, 0, 0}, {100, 0, 40}, {60, 0, 40}}, NavArea::Walkable);
  NavMesh nav;
  ASSERT_TRUE(nav.build(in).ok);
  // Starts as true so that the false below proves findPath wrote it.
  bool complete = true;
  auto pts = nav.findPath({10, 0, 20}, {80, 0, 20}, kNavAllAreas, &complete);
  EXPECT_FALSE(complete);
  ASSERT_FALSE(pts.empty());
  EXPECT_LT(pts.back().x, 41.0f);
  // A start far from any floor gives no path at all, unlike an unreachable target, which still
  // gives the part that can be walked.
  EXPECT_TRUE(nav.findPath({500, 0, 500}, {80, 0, 20}).empty());
}

TEST(NavMesh, SecondBuildLoadsTheCachedBakeAndAnswersTheSame) {
  // A folder of this process alone: engineers and ctest run these side by side.
  test::ScratchDir scratch("nav-cache-test");
  auto dir = std::filesystem::path(scratch.path());
  // Removed so that the first cached build starts without a folder and has to make it.
  std::filesystem::remove_all(dir);
  NavInput in = floorWithWall(NavArea::NotWalkable);
  NavMesh first;
  NavBakeReport a = first.buildCached(in, dir.string());
  ASSERT_TRUE(a.ok);
  EXPECT_FALSE(a.fromCache);
  NavMesh second;
  NavBakeReport b = second.buildCached(in, dir.string());
  ASSERT_TRUE(b.ok);
  EXPECT_TRUE(b.fromCache);
  // Equal counts and matching path points show that the loaded mesh answers like the baked one,
  // beyond merely loading.
  EXPECT_EQ(second.tileCount(), first.tileCount());
  EXPECT_EQ(second.polygonCount(), first.polygonCount());
  auto p1 = first.findPath({20, 0, 20}, {20, 0, 80});
  auto p2 = second.findPath({20, 0, 20}, {20, 0, 80});
  ASSERT_EQ(p1.size(), p2.size());
  for (size_t i = 0; i < p1.size(); ++i) EXPECT_LT(glm::distance(p1[i], p2[i]), 1e-4f);
  // Other geometry has another key, so it is baked afresh.
  NavMesh third;
  EXPECT_FALSE(third.buildCached(floorWithWall(NavArea::Jump), dir.string()).fromCache);
  // and replaces the bake of the old geometry, which nothing will read again.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()),
            1);
  std::filesystem::remove_all(dir);
}

TEST(NavMesh, DamagedCacheFileIsIgnored) {
  test::ScratchDir scratch("nav");
  auto path = std::filesystem::path(scratch.file("gs_nav_damaged.bin"));
  NavInput in = floorWithWall(NavArea::NotWalkable);
  NavMesh nav;
  ASSERT_TRUE(nav.build(in).ok);
  // The same hash goes to save and load, so the refusal can only come from the missing half of the
  // file and not from a changed input.
  uint64_t h = NavMesh::inputHash(in, {});
  ASSERT_TRUE(nav.save(path.string(), h));
  std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
  NavMesh other;
  EXPECT_FALSE(other.load(path.string(), h));
  // A failed load must also leave the mesh unready, so that no half-read data can be queried.
  EXPECT_FALSE(other.ready());
  std::filesystem::remove(path);
}

std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// Byte offsets in the cache file: our header (magic, version, hash, the checksum of what follows
// it, the mesh's 28 bytes of parameters, tile count), then per tile a (ref, size) pair and the tile's own
// data, whose 100-byte header has the vertex count at 28 and the link count at 32; polygons follow the
// vertices and list their corner indices from byte 4.
constexpr size_t kParamsAt = 24, kTileCountAt = kParamsAt + 28, kFirstTileAt = kTileCountAt + 4 + 8;
// These count from the start of a tile's data, so they are added to kFirstTileAt. That is 24 + 28
// + 4 + 8 = 64, which puts the first tile's vertex count at byte 92 of the file.
constexpr size_t kVertCountAt = 28, kLinkCountAt = 32, kTileHeaderSize = 100;

// Overwrites bytes in place. The type named at the call sets how many are written, and memcpy
// allows offsets that are not aligned for it. Nothing checks the range: at plus the size of v must
// stay within the string.
template <typename T>
void put(std::string& b, size_t at, T v) {
  std::memcpy(b.data() + at, &v, sizeof v);
}

// Every case starts from a good cache, changes its bytes, then builds again. The build must still
// succeed, say so in exactly one log line, and leave a file that the next build loads.
TEST(NavMesh, DamagedCacheIsDeletedAndRebakedWithOneLogLine) {
  // A folder of this process alone: engineers and ctest run these side by side.
  test::ScratchDir scratch("nav-damage-table");
  auto dir = std::filesystem::path(scratch.path());
  NavInput in = floorWithWall(NavArea::NotWalkable);
  const float nan = std::nanf("");
  struct Case {
    const char* name;
    std::function<void(std::string&)> damage;
  };
  const Case cases[] = {
      {"cut short", [](std::string& b) { b.resize(b.size() - 7); }},
      {"bytes after the last tile", [](std::string& b) { b += "junk"; }},
      {"tile count beyond the file", [](std::string& b) { put<int32_t>(b, kTileCountAt, 5000); }},
      {"negative tile count", [](std::string& b) { put<int32_t>(b, kTileCountAt, -1); }},
      {"NaN origin", [&](std::string& b) { put<float>(b, kParamsAt, nan); }},
      {"zero tile width", [](std::string& b) { put<float>(b, kParamsAt + 12, 0.0f); }},
      {"max tiles not a power of two", [](std::string& b) { put<int>(b, kParamsAt + 20, 3); }},
      {"tile size beyond the file", [](std::string& b) { put<int32_t>(b, kFirstTileAt - 4, 1 << 30); }},
      {"tile header vertex count", [](std::string& b) { put<int>(b, kFirstTileAt + kVertCountAt, 1 << 19); }},
      {"tile header link count zero", [](std::string& b) { put<int>(b, kFirstTileAt + kLinkCountAt, 0); }},
      // Well formed, so only the checksum tells: Detour would take the moved corner as it is.
      {"a vertex moved", [](std::string& b) { put<float>(b, kFirstTileAt + kTileHeaderSize + 4, 2.5f); }},
      {"checksum", [](std::string& b) { b[16] ^= 1; }},
      {"polygon names a missing vertex",
       [](std::string& b) {
         // The vertices take 12 bytes each and the polygons come after them, so the count has to
         // be read from the file to find the first polygon. With 10 vertices its corner list would
         // start at 64 + 100 + 120 + 4 = 288. The 60000 written there fits the 16-bit index but is
         // far beyond the tile's vertices.
         int verts = 0;
         std::memcpy(&verts, b.data() + kFirstTileAt + kVertCountAt, 4);
         put<uint16_t>(b, kFirstTileAt + kTileHeaderSize + 12 * verts + 4, 60000);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(NavMesh().buildCached(in, dir.string()).ok);
    // The folder was emptied before the bake, so its first entry is the cache file.
    auto file = std::filesystem::directory_iterator(dir)->path();
    std::string bytes = readFile(file);
    c.damage(bytes);
    writeFile(file, bytes);
    std::vector<std::string> lines;
    // The sink holds a reference to lines, so it is taken away again right after the build. The
    // ASSERT below can leave the test early, and a sink still in place would then write to a
    // destroyed vector.
    setLogSink([&](const std::string& l) { lines.push_back(l); });
    NavMesh nav;
    NavBakeReport r = nav.buildCached(in, dir.string());
    setLogSink(nullptr);
    EXPECT_TRUE(r.ok);
    EXPECT_FALSE(r.fromCache);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("is damaged"), std::string::npos) << lines[0];
    EXPECT_FALSE(nav.findPath({20, 0, 20}, {20, 0, 80}).empty());
    // The rebake took the damaged file's place.
    EXPECT_TRUE(NavMesh().buildCached(in, dir.string()).fromCache);
  }
  std::filesystem::remove_all(dir);
}

// Reading a link to /dev/zero would never reach an end, and a folder or a dangling link cannot be
// read as a file. Each must be cleared away so that the new bake can take over the name.
TEST(NavMesh, ACacheThatIsNotAPlainFileIsRemovedAndBakedAgain) {
  NavInput in = floorWithWall(NavArea::NotWalkable);
  struct Case {
    const char* name;
    std::function<void(const std::string&)> plant;  // at the cache file's path
  };
  const Case cases[] = {
      {"a folder", [](const std::string& p) { std::filesystem::create_directory(p); }},
      {"a link to an endless device",
       [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); }},
      {"a link to nothing", [](const std::string& p) { std::filesystem::create_symlink(p + ".gone", p); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScratchDir dir("nav-plain");
    ASSERT_TRUE(NavMesh().buildCached(in, dir.path()).ok);
    // The cache file's name is chosen by buildCached, so the test learns it from a real bake, then
    // frees the name for the planted item.
    auto file = std::filesystem::directory_iterator(dir.path())->path().string();
    std::filesystem::remove(file);
    c.plant(file);
    std::vector<std::string> lines;
    setLogSink([&](const std::string& l) { lines.push_back(l); });
    NavBakeReport r = NavMesh().buildCached(in, dir.path());
    setLogSink(nullptr);
    EXPECT_TRUE(r.ok);
    EXPECT_FALSE(r.fromCache);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("is damaged"), std::string::npos) << lines[0];
    EXPECT_TRUE(NavMesh().buildCached(in, dir.path()).fromCache) << "the bake took its place";
  }
}

TEST(NavMesh, RandomlyDamagedCachesNeverCrashTheLoader) {
  NavInput in = floorWithWall(NavArea::NotWalkable);
  NavMesh baked;
  ASSERT_TRUE(baked.build(in).ok);
  test::ScratchDir scratch("nav");
  auto path = std::filesystem::path(scratch.file("gs_nav_random_damage.bin"));
  uint64_t h = NavMesh::inputHash(in, {});
  ASSERT_TRUE(baked.save(path.string(), h));
  // The good bytes stay in memory and the file is removed, since each trial hands its own damaged
  // copy to loadBytes.
  const std::string good = readFile(path);
  std::filesystem::remove(path);
  // A fixed seed repeats the same 2000 trials in every run, so a failure can be reproduced.
  std::mt19937 rng(7);
  for (int trial = 0; trial < 2000; ++trial) {
    std::string b = good;
    int flips = 1 + static_cast<int>(rng() % 4);
    // The xor value lies between 1 and 255 and is never 0, so each flip really changes the byte it
    // lands on.
    for (int i = 0; i < flips; ++i) b[rng() % b.size()] ^= static_cast<char>(1 + rng() % 255);
    NavMesh nav;
    std::string why;
    // Whatever survives the checks must be safe to query.
    if (nav.loadBytes(b, h, &why))
      nav.findPath({20, 0, 20}, {20, 0, 80});
    else
      EXPECT_FALSE(why.empty());
  }
}

// The link sits at the final name plus .tmp, beside the file being saved. A save that opened that
// name and wrote through it would overwrite victim, so the file must still read "keep" after a
// successful save.
TEST(NavMesh, SaveReplacesAPlantedLinkInsteadOfWritingThroughIt) {
  // A folder of this process alone: engineers and ctest run these side by side.
  test::ScratchDir scratch("nav-symlink");
  auto dir = std::filesystem::path(scratch.path());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  writeFile(dir / "victim", "keep");
  NavMesh nav;
  ASSERT_TRUE(nav.build(floorWithWall(NavArea::Walkable)).ok);
  std::filesystem::create_symlink(dir / "victim", dir / "mesh.bin.tmp");
  ASSERT_TRUE(nav.save((dir / "mesh.bin").string(), 1));
  EXPECT_EQ(readFile(dir / "victim"), "keep");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace gs
