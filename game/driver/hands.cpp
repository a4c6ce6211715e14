#include "game/driver/hands.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/animator.h"
#include "platform/vehicle/vehicle_physics.h"

namespace {

using gs::Quat;
using gs::SceneObject;
using gs::Vec3;

float clamp01(float t) { return std::clamp(t, 0.0f, 1.0f); }

// Normalised linear blend along the shorter arc.
Quat nlerp(const Quat& a, Quat b, float t) {
  // A quaternion and its negative are the same rotation; flipping b when the dot product is
  // negative keeps the blend off the long way round.
  if (glm::dot(a, b) < 0) b = -b;
  return glm::normalize(a * (1 - t) + b * t);
}

// The goal's world pose a fraction t of the way to another pose.
void blendToward(SceneObject& goal, const SceneObject& to, float t) {
  // Callers pass raw ramps that run past 1, so the clamp stops the goal at the target pose instead
  // of overshooting it.
  t = clamp01(t);
  goal.setPosition(glm::mix(goal.position(), to.position(), t));
  goal.setRotation(nlerp(goal.rotation(), to.rotation(), t));
}

gs::VehiclePhysics* vehicleAbove(SceneObject* o) {
  // The search begins at the object itself and then climbs, so the nearest VehiclePhysics wins.
  for (; o; o = o->parent())
    if (auto* vp = o->getComponent<gs::VehiclePhysics>()) return vp;
  return nullptr;
}

}  // namespace

void hands::reflect(gs::Reflector<hands>& r) {
  r.field("leftIkTarget", &hands::leftIkTarget)
      .field("leftIkTarget2", &hands::leftIkTarget2)
      .field("leftIkTarget3", &hands::leftIkTarget3)
      .field("leftIkTarget4", &hands::leftIkTarget4)
      .field("leftIkTarget5", &hands::leftIkTarget5)
      .field("rightIkTarget", &hands::rightIkTarget)
      .field("rightIkTarget2", &hands::rightIkTarget2)
      .field("rightIkTarget3", &hands::rightIkTarget3)
      .field("rightIkTarget4", &hands::rightIkTarget4)
      .field("rightIkTarget5", &hands::rightIkTarget5)
      .field("hintLeft", &hands::hintLeft)
      .field("hintRight", &hands::hintRight)
      .field("rimRadius", &hands::rimRadius);
}

void hands::start() {
  anim = getComponent<gs::Animator>();
  auto keep = [](const gs::Ref<SceneObject>& t, Quat& rot, Vec3& pos) {
    // An unset target leaves the identity rotation and zero position from the field initialisers.
    if (!t) return;
    rot = t->localRotation();
    pos = t->localPosition();
  };
  keep(rightIkTarget, rightHandDefaulRot, rightHandDefaultPos);
  keep(leftIkTarget, leftHandDefaulRot, leftHandDefaultPos);
  keep(rightIkTarget5, rightHandDefaulRot5, rightHandDefaultPos5);
  keep(leftIkTarget5, leftHandDefaulRot5, leftHandDefaultPos5);
}

hands::Side hands::side(bool right) const {
  if (right)
    return {rightIkTarget.get(),
            rightIkTarget2.get(),
            rightIkTarget3.get(),
            rightIkTarget4.get(),
            rightIkTarget5.get(),
            rightHandDefaulRot,
            rightHandDefaulRot5,
            rightHandDefaultPos,
            rightHandDefaultPos5,
            "rightOpen",
            1};
  return {leftIkTarget.get(),
          leftIkTarget2.get(),
          leftIkTarget3.get(),
          leftIkTarget4.get(),
          leftIkTarget5.get(),
          leftHandDefaulRot,
          leftHandDefaulRot5,
          leftHandDefaultPos,
          leftHandDefaultPos5,
          "leftOpen",
          -1};
}

void hands::update() {
  gs::VehiclePhysics* vp = vehicleAbove(&object());
  if (!vp) return;
  // A steering angle of 20 gives a wheel angle of 170; 24 would give 204 and is held at 200.
  steerangle = std::clamp(vp->steeringAngle * kWheelPerSteer, -kWheelLimit, kWheelLimit);
  rightHandAngle = poseSide(side(true));
  leftHandAngle = poseSide(side(false));
}

// Poses one goal for this frame's wheel angle and returns its wrist bend (degrees). Worked on the
// wheel angle as this side sees it (u), so both hands share the thresholds: the grips on the
// hand's own side (2, 3) come as u rises past 60, the far grips (4, 5) as it falls past -110.
float hands::poseSide(const Side& s) {
  if (!s.goal || !s.grip2 || !s.grip3 || !s.grip4 || !s.grip5) return 0;
  const float u = steerangle * s.mirror, m = s.mirror;
  float bend = std::clamp((u < -190 ? -280.0f : -40.0f) - u, 0.0f, 60.0f);
  auto wrist = [&](float a) { return gs::eulerDegrees({-a, 0, m * a * 0.5f}); };
  s.goal->setLocalRotation(s.defaultRot * wrist(bend));
  s.goal->setLocalPosition(s.defaultPos - Vec3(m * bend * 0.0013f, 0, 0));

  setOpen(s.openParam, u > 60);
  if (u > 60) blendToward(*s.goal, *s.grip2, u / 30 - 2);
  if (u > 90) {
    float t = clamp01(u / 30 - 3);
    s.goal->setPosition(glm::mix(s.grip2->position(), s.grip3->position(), t));
    s.goal->setRotation(nlerp(s.grip2->rotation(), s.grip3->rotation(), t));
  }
  if (u > 110) {
    // Crossed over: the hand lets go and takes the rim again past the top.
    setOpen(s.openParam, false);
    s.goal->setLocalRotation(s.grip3->localRotation() * gs::eulerDegrees({-60, 0, m * 30}));
    s.goal->setLocalPosition(s.grip3->localPosition() - Vec3(0, 0, -0.078f));
  }
  if (u < -110) {
    setOpen(s.openParam, true);
    blendToward(*s.goal, *s.grip4, u / -50 - 2);
  }
  if (u < -150) blendToward(*s.goal, *s.grip5, u / -50 - 3);
  if (u < -190) {
    setOpen(s.openParam, false);
    s.grip5->setLocalRotation(s.defaultRot5 * wrist(bend));
    s.grip5->setLocalPosition(s.defaultPos5 - Vec3(0, 0, bend * 0.0016f));
  }
  keepOnRim(*s.goal);
  return bend;
}

// The straight blends between grips and the wrist's sideways shift leave the circle the grips lie
// on; moving the goal out along its radius puts it back, between the same two grips' angles.
void hands::keepOnRim(SceneObject& goal) const {
  if (rimRadius <= 0) return;
  Vec3 p = goal.localPosition();
  float r = std::hypot(p.x, p.z);
  if (r < 1e-4f) return;
  goal.setLocalPosition({p.x * rimRadius / r, p.y, p.z * rimRadius / r});
}

void hands::setOpen(const char* param, bool open) {
  if (anim) anim->setBool(param, open);
}

void hands::onIK() {
  if (!anim) return;
  using gs::AvatarGoal;
  using gs::AvatarHint;
  // The hint weights equal the hand weights, so elbows and hands of one side are pulled equally.
  anim->setIKHintPositionWeight(AvatarHint::LeftElbow, ikWeightLeft1);
  anim->setIKHintPositionWeight(AvatarHint::RightElbow, ikWeightRight1);
  if (hintLeft) anim->setIKHintPosition(AvatarHint::LeftElbow, hintLeft->position());
  if (hintRight) anim->setIKHintPosition(AvatarHint::RightElbow, hintRight->position());
  anim->setIKPositionWeight(AvatarGoal::LeftHand, ikWeightLeft1);
  anim->setIKPositionWeight(AvatarGoal::RightHand, ikWeightRight1);
  if (leftIkTarget) anim->setIKPosition(AvatarGoal::LeftHand, leftIkTarget->position());
  if (rightIkTarget) anim->setIKPosition(AvatarGoal::RightHand, rightIkTarget->position());
  anim->setIKRotationWeight(AvatarGoal::LeftHand, ikWeightLeft1);
  anim->setIKRotationWeight(AvatarGoal::RightHand, ikWeightRight1);
  if (leftIkTarget) anim->setIKRotation(AvatarGoal::LeftHand, leftIkTarget->rotation());
  if (rightIkTarget) anim->setIKRotation(AvatarGoal::RightHand, rightIkTarget->rotation());
}

GS_REGISTER(hands)
