/*
 * Passes a component's settings, velocities and forces to its Bullet body. Enabling hands the
 * component to the engine's PhysicsWorld, if there is one; disabling or destroying takes it back
 * out. While no body exists, velocities are kept in pending fields, which the getters then return,
 * but forces are dropped.
 */
#include "platform/physics/rigid_body.h"

#include "platform/physics/bullet_util.h"
#include "platform/physics/physics_world.h"

namespace gs {

GS_REGISTER(RigidBody)

void RigidBody::reflect(Reflector<RigidBody>& r) {
  r.field("mass", &RigidBody::mass)
      .field("drag", &RigidBody::drag)
      .field("angularDrag", &RigidBody::angularDrag)
      .field("useGravity", &RigidBody::useGravity)
      .field("isKinematic", &RigidBody::isKinematic)
      .field("freezePositionX", &RigidBody::freezePositionX)
      .field("freezePositionY", &RigidBody::freezePositionY)
      .field("freezePositionZ", &RigidBody::freezePositionZ)
      .field("freezeRotationX", &RigidBody::freezeRotationX)
      .field("freezeRotationY", &RigidBody::freezeRotationY)
      .field("freezeRotationZ", &RigidBody::freezeRotationZ)
      .field("centerOfMass", &RigidBody::centerOfMass);
}

RigidBody::~RigidBody() {
  // The world was given this raw pointer, so it must let go before the memory does.
  if (world_) world_->removeBody(this);
}

void RigidBody::onEnable() {
  if (auto* w = engine().subsystem<PhysicsWorld>()) w->addBody(this);
}

void RigidBody::onDisable() {
  if (world_) world_->removeBody(this);
}

Vec3 RigidBody::velocity() const { return body_ ? fromBt(body_->getLinearVelocity()) : pendingVelocity_; }

// The value is remembered even when kinematic, though the getter then still reports the body's own
// velocity.
void RigidBody::setVelocity(const Vec3& v) {
  pendingVelocity_ = v;
  if (!body_ || isKinematic) return;
  // The factor cancels motion along axes where it is 0; Bullet does not apply it here itself.
  body_->setLinearVelocity(toBt(v) * body_->getLinearFactor());
  body_->activate(true);
}

Vec3 RigidBody::angularVelocity() const {
  return body_ ? fromBt(body_->getAngularVelocity()) : pendingAngular_;
}

void RigidBody::setAngularVelocity(const Vec3& w) {
  pendingAngular_ = w;
  if (!body_ || isKinematic) return;
  body_->setAngularVelocity(toBt(w) * body_->getAngularFactor());
  body_->activate(true);
}

void RigidBody::addForce(const Vec3& f, ForceMode mode) {
  if (!body_ || isKinematic) return;
  btVector3 v = toBt(f);
  switch (mode) {
    case ForceMode::Force:
      body_->applyCentralForce(v);
      break;
    case ForceMode::Acceleration:
      // Bullet divides by mass, so multiplying first cancels it: 2 m/s² on 1200 kg becomes 2400 N.
      body_->applyCentralForce(v * mass);
      break;
    case ForceMode::Impulse:
      body_->applyCentralImpulse(v);
      break;
    case ForceMode::VelocityChange:
      body_->applyCentralImpulse(v * mass);
      break;
  }
  // A sleeping body would otherwise not move.
  body_->activate(true);
}

// Sets only the flags; the body's current velocity is not touched here.
void RigidBody::setFreezeAll(bool frozen) {
  freezePositionX = freezePositionY = freezePositionZ = frozen;
  freezeRotationX = freezeRotationY = freezeRotationZ = frozen;
}

}  // namespace gs
