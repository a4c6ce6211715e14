// The baked collision tree of a static triangle mesh is kept in the cache folder and in memory:
// a later load takes it from there and collides exactly as a fresh build does, and a file that is
// not a plain file of a sane size, or fails its checks, is deleted and the tree built again.
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleMesh.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>

#include "platform/physics/bvh_cache.h"
#include "platform/physics/physics_world.h"
#include "tests/scratch_dir.h"

namespace gs {
namespace {

// A bumpy ground of 40 x 40 cells, 2 m each.
void bumpyGround(MeshCollider& c) {
  const int n = 40;
  for (int z = 0; z <= n; ++z)
    for (int x = 0; x <= n; ++x)
      c.vertices.push_back({x * 2.0f - 40, std::sin(x * 0.7f) * std::cos(z * 0.4f), z * 2.0f - 40});
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      uint32_t a = z * (n + 1) + x, b = a + 1, c2 = a + n + 1, d = c2 + 1;
      c.indices.insert(c.indices.end(), {a, c2, b, b, c2, d});
    }
}

// How the ground's tree comes: built or read when the ground joins the world, or prepared on a
// helper thread before (done by then, or still at work: the world waits for it).
enum class Prepared { No, Done, AtWork };

// Where 60 rays from above meet the ground, in a world built with the given cache folder.
std::vector<float> rayHeights(const std::string& cacheDir, Prepared prepared = Prepared::No) {
  Engine engine;
  PhysicsWorld world(engine);
  world.setCacheDir(cacheDir);
  auto* ground = engine.createObject("Ground")->addComponent<MeshCollider>();
  bumpyGround(*ground);
  std::future<void> tree = prepared == Prepared::No ? std::future<void>() : ground->prepareTree(cacheDir);
  if (prepared == Prepared::Done) tree.get();
  engine.frame(1.0f / 60.0f);
  std::vector<float> out;
  for (int i = 0; i < 60; ++i) {
    RaycastHit hit;
    const Vec3 from{std::fmod(i * 7.3f, 70.0f) - 35, 20, std::fmod(i * 3.1f, 70.0f) - 35};
    out.push_back(world.raycast(from, {0, -1, 0}, 50, hit) ? hit.point.y : 1e9f);
  }
  return out;
}

std::filesystem::path cacheFile(const std::string& dir) {
  for (auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().filename().string().rfind("collision-", 0) == 0) return e.path();
  return {};
}

TEST(CollisionCache, ALaterLoadTakesTheKeptTreeAndADamagedFileIsBuiltAgain) {
  test::ScratchDir dir("collision-cache");
  forgetBvhs();
  const BvhCounts start = bvhCounts();
  const std::vector<float> fresh = rayHeights("");  // memory only: built
  EXPECT_EQ(bvhCounts().built, start.built + 1);
  EXPECT_EQ(rayHeights(""), fresh);
  EXPECT_EQ(bvhCounts().fromMemory, start.fromMemory + 1) << "the same mesh again: the tree in memory";

  forgetBvhs();
  EXPECT_EQ(rayHeights(dir.path()), fresh);
  const std::filesystem::path file = cacheFile(dir.path());
  ASSERT_FALSE(file.empty()) << "the built tree is written to the cache folder";
  forgetBvhs();
  const int fromFile = bvhCounts().fromFile;
  EXPECT_EQ(rayHeights(dir.path()), fresh);
  EXPECT_EQ(bvhCounts().fromFile, fromFile + 1) << "a new process takes the file";

  const auto size = std::filesystem::file_size(file);
  auto damage = [&](const std::function<void()>& how, const char* what) {
    SCOPED_TRACE(what);
    how();
    forgetBvhs();
    const BvhCounts before = bvhCounts();
    EXPECT_EQ(rayHeights(dir.path()), fresh);
    EXPECT_EQ(bvhCounts().damaged, before.damaged + 1);
    EXPECT_EQ(bvhCounts().built, before.built + 1);
    EXPECT_TRUE(std::filesystem::is_regular_file(file)) << "built and written again";
    EXPECT_EQ(std::filesystem::file_size(file), size);
  };
  damage(
      [&] {
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(static_cast<std::streamoff>(size / 2));
        f.put('\x5a');
      },
      "a byte of the tree changed");
  damage([&] { std::filesystem::resize_file(file, size - 100); }, "cut short");
  damage([&] { std::filesystem::resize_file(file, 20); }, "shorter than its header");
  damage(
      [&] {
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(0);
        f.put('X');
      },
      "another format");
  damage(
      [&] {
        std::filesystem::remove(file);
        std::filesystem::create_directory(file);
      },
      "a folder in its place");
  damage(
      [&] {
        std::filesystem::remove(file);
        std::ofstream(dir.file("elsewhere")) << "not a tree";
        std::filesystem::create_symlink(dir.file("elsewhere"), file);
      },
      "a link in its place");
  damage([&] { std::filesystem::resize_file(file, (300u << 20)); }, "larger than a tree can be");
}

// The box given to Bullet is the one it would find itself, and the tree, built here or read back
// from the cache folder, is the one it builds, node for node.
TEST(CollisionCache, TheGivenBoxAndTheKeptTreeAreWhatBulletBuildsItself) {
  test::ScratchDir dir("collision-tree");
  for (const char* how : {"built", "read back"}) {
    SCOPED_TRACE(how);
    forgetBvhs();
    Engine engine;
    PhysicsWorld world(engine);
    world.setCacheDir(dir.path());
    auto* ground = engine.createObject("Ground")->addComponent<MeshCollider>();
    bumpyGround(*ground);
    engine.frame(1.0f / 60.0f);
    btTriangleMesh mesh(true, false);
    for (size_t i = 0; i + 2 < ground->indices.size(); i += 3) {
      auto at = [&](size_t k) {
        const Vec3 v = ground->vertices[ground->indices[k]];
        return btVector3(v.x, v.y, v.z);
      };
      mesh.addTriangle(at(i), at(i + 1), at(i + 2));
    }
    btBvhTriangleMeshShape own(&mesh, true);
    RaycastHit hit;
    ASSERT_TRUE(world.raycast({0, 20, 0}, {0, -1, 0}, 50, hit)) << "binds the ground";
    ASSERT_EQ(world.bulletWorld()->getNumCollisionObjects(), 1);
    auto* shape = static_cast<btBvhTriangleMeshShape*>(
        world.bulletWorld()->getCollisionObjectArray()[0]->getCollisionShape());
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(shape->getLocalAabbMin()[k], own.getLocalAabbMin()[k]) << k;
      EXPECT_EQ(shape->getLocalAabbMax()[k], own.getLocalAabbMax()[k]) << k;
    }
    const auto& a = shape->getOptimizedBvh()->getQuantizedNodeArray();
    const auto& b = own.getOptimizedBvh()->getQuantizedNodeArray();
    const int used = 2 * mesh.getNumTriangles() - 1;
    ASSERT_GE(a.size(), used);
    ASSERT_GE(b.size(), used);
    for (int i = 0; i < used; ++i) ASSERT_EQ(std::memcmp(&a[i], &b[i], sizeof a[i]), 0) << "node " << i;
    ASSERT_EQ(shape->getOptimizedBvh()->getSubtreeInfoArray().size(),
              own.getOptimizedBvh()->getSubtreeInfoArray().size());
  }
}

TEST(CollisionCache, ATreePreparedAheadIsTheOneTheColliderTakesBuiltOnce) {
  test::ScratchDir dir("collision-prepared");
  forgetBvhs();
  const std::vector<float> fresh = rayHeights("");
  for (Prepared prepared : {Prepared::Done, Prepared::AtWork}) {
    SCOPED_TRACE(prepared == Prepared::Done ? "prepared before it joins" : "joins while it is prepared");
    forgetBvhs();
    std::filesystem::remove_all(dir.path());
    std::filesystem::create_directories(dir.path());
    const BvhCounts before = bvhCounts();
    EXPECT_EQ(rayHeights(dir.path(), prepared), fresh);
    EXPECT_EQ(bvhCounts().built, before.built + 1) << "built once, by whichever came first";
    EXPECT_EQ(bvhCounts().fromMemory, before.fromMemory + 1);
    EXPECT_FALSE(cacheFile(dir.path()).empty()) << "and written to the cache folder";
  }
  forgetBvhs();
  const BvhCounts before = bvhCounts();
  EXPECT_EQ(rayHeights(dir.path(), Prepared::Done), fresh);
  EXPECT_EQ(bvhCounts().fromFile, before.fromFile + 1) << "a new process's helper reads the file";
  EXPECT_EQ(bvhCounts().built, before.built);
}

}  // namespace
}  // namespace gs
