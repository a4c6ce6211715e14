#pragma once
// The rigid-body world of one engine (Bullet underneath). Steps once per fixed step, keeps the
// bodies and their objects in sync, and reports triggers and collisions after the step.
#include <functional>
#include <memory>
#include <string>

#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"

class btDiscreteDynamicsWorld;

namespace gs {

struct RaycastHit {
  SceneObject* object = nullptr;    // the rigid body's object when the collider has one
  SceneObject* collider = nullptr;  // the object of the collider that was hit
  Vec3 point{0};
  Vec3 normal{0};
  float distance = 0;  // metres from the origin
};

class PhysicsWorld : public Subsystem {
 public:
  // Registers itself with the engine; gravity -9.81 m/s² on y.
  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;
  // The running engine's world, or null.
  static PhysicsWorld* get();

  Vec3 gravity() const;
  void setGravity(const Vec3& g);
  // Nearest collider along dir (normalised here) within maxDistance metres; triggers only when asked.
  bool raycast(Vec3 origin, Vec3 dir, float maxDistance, RaycastHit& hit, bool hitTriggers = false);
  // Whether such a ray could meet one of the body's solid colliders as the world stands now:
  // false only when it misses the box round all of them, so a caller that only cares about
  // meeting this body can leave the ray uncast. True for a body out of the world.
  bool rayMayHit(const RigidBody& body, Vec3 origin, Vec3 dir, float maxDistance) const;

  // Calls around Bullet's step for platform code (vehicles): before it, after it, and once when
  // the world goes away (drop every pointer into it).
  using StepFn = std::function<void(float dt)>;
  void addStepHooks(const void* owner, StepFn before, StepFn after, std::function<void()> gone = {});
  void removeStepHooks(const void* owner);
  btDiscreteDynamicsWorld* bulletWorld() const;
  size_t bodyCount() const;
  // Every body in the world, in the order they joined it.
  const std::vector<RigidBody*>& bodies() const;
  size_t colliderCount() const;
  // Where the baked collision trees of static triangle meshes are kept between runs (beside the
  // navigation mesh); empty keeps them in memory only.
  void setCacheDir(const std::string& dir) { cacheDir_ = dir; }
  const std::string& cacheDir() const { return cacheDir_; }

  void simulate(float fixedDt) override;
  void afterStep() override;
  // Bodies drawn between their last two steps (pose_interpolation.h).
  void beginPresent(float alpha) override;
  void endPresent() override;
  // Binds the new scene's colliders now, so the first step does not build the town's collision tree.
  void sceneLoaded() override;
  // An emptied world starts again as new: Bullet's pair order follows its proxies' running ids,
  // so a level loaded later in a run steps exactly as the same level loaded first.
  void sceneUnloaded() override;
  void engineDestroyed() override;

  // Used by the components' enable and disable calls.
  void addBody(RigidBody* b);
  void removeBody(RigidBody* b);
  void addCollider(Collider* c);
  void removeCollider(Collider* c);
  void colliderChanged(Collider* c);

  struct Impl;

 private:
  std::string cacheDir_;
  Engine* engine_;
  std::unique_ptr<Impl> impl_;
};

// A static box collider object for grounds, kerbs and tests: centre and full size in metres.
SceneObject* createStaticBox(Engine& engine, const std::string& name, const Vec3& center, const Vec3& size);

}  // namespace gs
