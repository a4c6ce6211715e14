#pragma once
// A simulated body: dynamic (moved by the physics, written back to its object after each step) or
// kinematic (follows its object's transform). Its colliders are those on its object and on
// descendants that have no body of their own.
#include "platform/scene/scene.h"

class btRigidBody;
class btCompoundShape;

namespace gs {

class PhysicsWorld;
class Collider;

enum class ForceMode { Force, Impulse, VelocityChange, Acceleration };

class RigidBody : public Component {
  GS_COMPONENT(RigidBody)
 public:
  ~RigidBody() override;
  static void reflect(Reflector<RigidBody>& r);

  float mass = 1;             // kg; a bus 12000, a car 1200
  float drag = 0;             // linear damping per second, 0..~10
  float angularDrag = 0.05f;  // angular damping per second
  bool useGravity = true;
  bool isKinematic = false;  // follows its object, not moved by the physics
  bool freezePositionX = false, freezePositionY = false, freezePositionZ = false;
  bool freezeRotationX = false, freezeRotationY = false, freezeRotationZ = false;
  Vec3 centerOfMass{0};  // in the object's local space; a bus about (0, 1.2, 0)

  // World-space linear velocity in m/s and angular velocity in rad/s.
  Vec3 velocity() const;
  void setVelocity(const Vec3& v);
  Vec3 angularVelocity() const;
  void setAngularVelocity(const Vec3& w);
  void addForce(const Vec3& f, ForceMode mode = ForceMode::Force);
  // Freezes or frees every position and rotation axis at once.
  void setFreezeAll(bool frozen);
  // True while the body takes part in the simulation.
  bool inWorld() const { return body_ != nullptr; }
  // The underlying body for platform code (vehicles); null while out of the world.
  btRigidBody* bulletBody() const { return body_; }

  void onEnable() override;
  void onDisable() override;

 private:
  friend class PhysicsWorld;
  PhysicsWorld* world_ = nullptr;
  btRigidBody* body_ = nullptr;
  btCompoundShape* compound_ = nullptr;
  uint32_t id_ = 0;
  std::vector<Collider*> colliders_;
  // What was last applied to the body, so field changes are noticed between steps.
  struct Applied {
    float mass = -1, drag = -1, angularDrag = -1;
    bool useGravity = true, isKinematic = false;
    Vec3 linearFactor{1}, angularFactor{1};
  } applied_;
  Vec3 writtenPos_{0};
  Quat writtenRot_{1, 0, 0, 0};
  // A kinematic body's frame was last set from its object at this pose version and centre of
  // mass (~0: not yet), so a car standing still is not set again each step.
  uint64_t kinematicPose_ = ~uint64_t{0};
  Vec3 kinematicCom_{0};
  Vec3 pendingVelocity_{0}, pendingAngular_{0};
};

}  // namespace gs
