#include "platform/physics/ray_grid.h"

#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace gs {
namespace {

// Two collision worlds with the same objects, one on Bullet's own broadphase and one on the grid.
struct Twin {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  std::unique_ptr<btBroadphaseInterface> broadphase;
  std::unique_ptr<btCollisionWorld> world;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  explicit Twin(btBroadphaseInterface* b)
      : broadphase(b), world(new btCollisionWorld(&dispatcher, b, &config)) {}
  ~Twin() {
    for (auto& o : objects) world->removeCollisionObject(o.get());
  }
  void add(btCollisionShape* s, const btTransform& t) {
    shapes.emplace_back(s);
    objects.emplace_back(new btCollisionObject());
    objects.back()->setCollisionShape(s);
    objects.back()->setWorldTransform(t);
    world->addCollisionObject(objects.back().get());
  }
  void move(size_t i, const btTransform& t) {
    objects[i]->setWorldTransform(t);
    world->updateSingleAabb(objects[i].get());
  }
  // The index of the nearest object hit and the hit's fraction, or -1.
  std::pair<int, btScalar> cast(const btVector3& from, const btVector3& to) const {
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    world->rayTest(from, to, cb);
    for (size_t i = 0; i < objects.size(); ++i)
      if (cb.m_collisionObject == objects[i].get()) return {static_cast<int>(i), cb.m_closestHitFraction};
    return {-1, 1};
  }
  int sweep(const btConvexShape& shape, const btVector3& from, const btVector3& to) const {
    btTransform a(btQuaternion::getIdentity(), from), b(btQuaternion::getIdentity(), to);
    btCollisionWorld::ClosestConvexResultCallback cb(from, to);
    world->convexSweepTest(&shape, a, b, cb);
    for (size_t i = 0; i < objects.size(); ++i)
      if (cb.m_hitCollisionObject == objects[i].get()) return static_cast<int>(i);
    return -1;
  }
};

// Every ray and sweep finds what Bullet's own tree walk finds: over a town of small boxes and
// posts, one ground slab wider than the grid keeps in cells, objects moved after they joined
// (near and far), short wheel rays, long street rays, vertical rays and rays past the town.
TEST(RayGrid, RaysAndSweepsFindWhatBulletsTreesFind) {
  Twin bullet(new btDbvtBroadphase()), grid(new RayGridBroadphase());
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> across(-400, 400), size(0.2f, 12), turn(0, 6.2832f);
  for (Twin* t : {&bullet, &grid})
    t->add(new btBoxShape(btVector3(5000, 0.5f, 5000)), btTransform::getIdentity());
  for (int i = 0; i < 1500; ++i) {
    btVector3 half(size(rng) * 0.5f, size(rng) * 0.5f, size(rng) * 0.5f);
    btTransform at(btQuaternion(btVector3(0, 1, 0), turn(rng)),
                   btVector3(across(rng), half.y() + 0.5f, across(rng)));
    bool post = i % 5 == 0;
    for (Twin* t : {&bullet, &grid})
      t->add(post ? static_cast<btCollisionShape*>(new btCapsuleShape(0.2f, 4)) : new btBoxShape(half), at);
  }
  for (size_t i = 1; i < 1500; i += 7) {
    const btVector3 by = i % 2 ? btVector3(0.3f, 0, 0.1f) : btVector3(across(rng), 0, across(rng));
    for (Twin* t : {&bullet, &grid})
      t->move(i, btTransform(t->objects[i]->getWorldTransform().getBasis(),
                             t->objects[i]->getWorldTransform().getOrigin() + by));
  }
  for (Twin* t : {&bullet, &grid}) t->world->performDiscreteCollisionDetection();
  std::uniform_real_distribution<float> length(0.5f, 120), unit(-1, 1);
  int hits = 0;
  for (int i = 0; i < 3000; ++i) {
    btVector3 from(across(rng), 0.6f + std::abs(unit(rng)) * 20, across(rng));
    btVector3 dir = i % 3 == 0 ? btVector3(0, -1, 0) : btVector3(unit(rng), unit(rng) * 0.2f, unit(rng));
    if (dir.length2() < 1e-6f) continue;
    const btVector3 to = from + dir.normalized() * (i % 3 == 0 ? 1.5f : length(rng) * (i % 50 == 0 ? 20 : 1));
    const auto expected = bullet.cast(from, to);
    EXPECT_EQ(grid.cast(from, to), expected) << "ray " << i;
    hits += expected.first > 0;
  }
  EXPECT_GT(hits, 200);  // the rays meet the town, not only the ground
  btSphereShape ball(0.8f);
  for (int i = 0; i < 300; ++i) {
    btVector3 from(across(rng), 2, across(rng)), to = from + btVector3(unit(rng), 0, unit(rng)) * 30;
    EXPECT_EQ(grid.sweep(ball, from, to), bullet.sweep(ball, from, to)) << "sweep " << i;
  }
}

}  // namespace
}  // namespace gs
