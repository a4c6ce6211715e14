#pragma once
// Collision shapes. A collider on an object with a RigidBody, or below one without a body of its
// own, belongs to that body; with no body anywhere above it is static. Triggers report enter,
// stay (every physics step) and exit instead of colliding.
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/scene.h"

class btCollisionShape;
class btCollisionObject;
class btTriangleMesh;

namespace gs {

class PhysicsWorld;
class RigidBody;

class Collider : public Component {
 public:
  ~Collider() override;
  Vec3 center{0};  // offset in the object's local space
  bool isTrigger = false;
  // A contact that gives like a spring instead of a wall (N/m and N·s/m; 0 = rigid): a car's
  // crumple zone or a tree that bends, so a bus hitting it slows over a few steps, not in one.
  // On a body's collider it softens the whole body.
  float contactStiffness = 0;
  float contactDamping = 0;
  // A trigger whose listeners want only colliders whose object carries this tag (empty: every
  // collider). It does not report a collider that lacks the tag and has nobody to hear it either
  // (no body, nothing else on its object), and their touch is never worked out: a wide volume
  // that only waits for the bus costs nothing while it sweeps over the town's walls and kerbs.
  std::string triggerTag;

  // The body this collider belongs to, or null for a static collider.
  RigidBody* attachedRigidBody() const { return body_; }
  // Call after changing the shape's size from code; takes effect before the next step.
  void refresh();

  void onEnable() override;
  void onDisable() override;

 protected:
  template <typename T>
  static void reflectBase(Reflector<T>& r) {
    Vec3 T::*c = &T::center;
    bool T::*t = &T::isTrigger;
    float T::*k = &T::contactStiffness;
    float T::*d = &T::contactDamping;
    std::string T::*g = &T::triggerTag;
    r.field("center", c)
        .field("isTrigger", t)
        .field("contactStiffness", k)
        .field("contactDamping", d)
        .field("triggerTag", g);
  }
  // A new shape in world units for this lossy scale; the world owns it afterwards.
  virtual btCollisionShape* makeShape(const Vec3& scale, bool dynamic) = 0;
  btTriangleMesh* mesh_ = nullptr;   // kept alive for triangle shapes
  std::shared_ptr<void> shapeData_;  // what the shape borrows (a kept collision tree), released with it
  // The world's cache folder for baked collision trees ("" when not in a world or it keeps none).
  std::string cacheDir() const;

 private:
  friend class PhysicsWorld;
  PhysicsWorld* world_ = nullptr;
  RigidBody* body_ = nullptr;
  btCollisionShape* shape_ = nullptr;
  btCollisionObject* standalone_ = nullptr;  // static colliders and triggers
  uint32_t id_ = 0;
  size_t slot_ = 0;  // where the world lists it
  bool bound_ = false;
  Vec3 syncedPos_{0};
  Quat syncedRot_{1, 0, 0, 0};
};

class BoxCollider : public Collider {
  GS_COMPONENT(BoxCollider)
 public:
  static void reflect(Reflector<BoxCollider>& r);
  Vec3 size{1};  // full edge lengths in metres

 protected:
  btCollisionShape* makeShape(const Vec3& scale, bool dynamic) override;
};

class SphereCollider : public Collider {
  GS_COMPONENT(SphereCollider)
 public:
  static void reflect(Reflector<SphereCollider>& r);
  float radius = 0.5f;

 protected:
  btCollisionShape* makeShape(const Vec3& scale, bool dynamic) override;
};

class CapsuleCollider : public Collider {
  GS_COMPONENT(CapsuleCollider)
 public:
  static void reflect(Reflector<CapsuleCollider>& r);
  float radius = 0.5f;
  float height = 2;   // end to end, caps included
  int direction = 1;  // 0 = x, 1 = y, 2 = z

 protected:
  btCollisionShape* makeShape(const Vec3& scale, bool dynamic) override;
};

// Triangles set from code (the town's road and ground meshes). On a dynamic body, or when convex
// is set, the hull of the vertices is used instead.
class MeshCollider : public Collider {
  GS_COMPONENT(MeshCollider)
 public:
  static void reflect(Reflector<MeshCollider>& r);
  std::vector<Vec3> vertices;
  std::vector<uint32_t> indices;  // three per triangle
  bool convex = false;

  // Builds (or reads from cacheDir) the collision tree that this collider, static and unscaled,
  // will take when it joins a world keeping that cache folder: on a helper thread, from a copy
  // of the triangles, so that a load can go on building meanwhile. The tree is the same either
  // way; the collider only finds it ready. Nothing to do for a convex collider.
  std::future<void> prepareTree(const std::string& cacheDir) const;

 protected:
  btCollisionShape* makeShape(const Vec3& scale, bool dynamic) override;
};

}  // namespace gs
