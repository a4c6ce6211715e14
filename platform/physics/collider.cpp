/*
 * Turns collider components into Bullet shapes and tells the physics world when they come, go or
 * change. Enabling hands a collider to the world, and each makeShape override then builds its
 * shape at the given scale. Triangle meshes also get a collision tree through attachBvh, which
 * prepareTree can run beforehand on another thread so that the later call with the same triangles
 * finds the tree by its hash.
 */
#include "platform/physics/collider.h"

#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include <algorithm>

#include "platform/physics/bullet_util.h"
#include "platform/physics/bvh_cache.h"
#include "platform/physics/physics_world.h"

namespace gs {

GS_REGISTER(BoxCollider)
GS_REGISTER(SphereCollider)
GS_REGISTER(CapsuleCollider)
GS_REGISTER(MeshCollider)

Collider::~Collider() {
  if (world_) world_->removeCollider(this);
}

void Collider::onEnable() {
  if (auto* w = engine().subsystem<PhysicsWorld>()) w->addCollider(this);
}

void Collider::onDisable() {
  if (world_) world_->removeCollider(this);
}

std::string Collider::cacheDir() const { return world_ ? world_->cacheDir() : std::string(); }

void Collider::refresh() {
  if (world_) world_->colliderChanged(this);
}

void BoxCollider::reflect(Reflector<BoxCollider>& r) {
  reflectBase(r);
  r.field("size", &BoxCollider::size);
}

btCollisionShape* BoxCollider::makeShape(const Vec3& scale, bool) {
  // Bullet takes half extents, and abs keeps them positive under a mirrored scale: size (2, 4, 6)
  // at scale (1, -1, 1) gives (1, 2, 3).
  return new btBoxShape(toBt(glm::abs(size * scale) * 0.5f));
}

void SphereCollider::reflect(Reflector<SphereCollider>& r) {
  reflectBase(r);
  r.field("radius", &SphereCollider::radius);
}

btCollisionShape* SphereCollider::makeShape(const Vec3& scale, bool) {
  Vec3 s = glm::abs(scale);
  // A sphere cannot stretch, so the largest axis wins: radius 0.5 at scale (1, -3, 2) becomes 1.5.
  return new btSphereShape(radius * std::max({s.x, s.y, s.z}));
}

void CapsuleCollider::reflect(Reflector<CapsuleCollider>& r) {
  reflectBase(r);
  r.field("radius", &CapsuleCollider::radius)
      .field("height", &CapsuleCollider::height)
      .field("direction", &CapsuleCollider::direction);
}

btCollisionShape* CapsuleCollider::makeShape(const Vec3& scale, bool) {
  Vec3 s = glm::abs(scale);
  int axis = std::clamp(direction, 0, 2);
  float along = s[axis];
  float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
  float r = radius * across;
  // Bullet's capsule height leaves out the caps. Height 2 and radius 0.5 along y at scale (1, 3,
  // 2) give r = 1 and a cylinder of 6 - 2 = 4; a height below the two caps gives 0, a sphere.
  float cylinder = std::max(0.0f, height * along - 2 * r);
  if (axis == 0) return new btCapsuleShapeX(r, cylinder);
  if (axis == 2) return new btCapsuleShapeZ(r, cylinder);
  return new btCapsuleShape(r, cylinder);
}

void MeshCollider::reflect(Reflector<MeshCollider>& r) {
  reflectBase(r);
  r.field("convex", &MeshCollider::convex);
}

namespace {

// The triangles as Bullet holds them, scaled; null when none is good.
btTriangleMesh* triangleMesh(const std::vector<Vec3>& vertices, const std::vector<uint32_t>& indices,
                             const Vec3& scale) {
  auto* mesh = new btTriangleMesh(true, false);
  // Inverted at first, so the first good triangle sets both corners.
  btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    if (std::max({indices[i], indices[i + 1], indices[i + 2]}) >= vertices.size())
      continue;  // a bad triangle
    auto at = [&](size_t k) { return toBt(vertices[indices[k]] * scale); };
    const btVector3 a = at(i), b = at(i + 1), c = at(i + 2);
    for (const btVector3* v : {&a, &b, &c}) lo.setMin(*v), hi.setMax(*v);
    mesh->addTriangle(a, b, c);
  }
  if (mesh->getNumTriangles() == 0) {
    delete mesh;
    return nullptr;
  }
  // The box Bullet would find by searching every triangle for its extreme vertices (a concave
  // shape has no margin), given so it need not search.
  mesh->setPremadeAabb(lo, hi);
  return mesh;
}

}  // namespace

btCollisionShape* MeshCollider::makeShape(const Vec3& scale, bool dynamic) {
  if (convex || dynamic || indices.size() < 3) {
    auto* hull = new btConvexHullShape();
    for (const Vec3& v : vertices) hull->addPoint(toBt(v * scale), false);
    // The points were added with false, which puts off the bounds update, so it must be done once
    // here.
    hull->recalcLocalAabb();
    return hull;
  }
  mesh_ = triangleMesh(vertices, indices, scale);
  if (!mesh_) return new btEmptyShape();
  // The tree is the kept one when there is one.
  auto* shape = new btBvhTriangleMeshShape(mesh_, true, false);
  // The shape was made without a tree and only borrows this one, so shapeData_ must outlive it.
  shapeData_ = attachBvh(*shape, *mesh_, cacheDir());
  return shape;
}

std::future<void> MeshCollider::prepareTree(const std::string& cacheDir) const {
  // The empty future returned here has no state; check valid() before waiting on it.
  if (convex || indices.size() < 3) return {};
  return std::async(std::launch::async, [vertices = vertices, indices = indices, cacheDir] {
    // Scale 1 matters: the hash covers scaled vertices, so a scaled collider would not match this
    // tree.
    std::unique_ptr<btTriangleMesh> mesh(triangleMesh(vertices, indices, Vec3(1)));
    if (!mesh) return;
    btBvhTriangleMeshShape shape(mesh.get(), true, false);
    attachBvh(shape, *mesh, cacheDir);  // kept in memory for the collider's own
  });
}

}  // namespace gs
