#pragma once
// The seated driver's hands on the steering wheel: each frame turns the bus's steering angle into
// a wheel angle, bends the wrists and walks each hand goal through its grip poses, then pins the
// hands to the goals (elbows towards their hints) in the animator's IK pass.
#include "platform/scene/scene.h"

namespace gs {
class Animator;
}

class hands : public gs::Component {
  GS_COMPONENT(hands)
 public:
  static void reflect(gs::Reflector<hands>& r);
  gs::Ref<gs::SceneObject> leftIkTarget, leftIkTarget2, leftIkTarget3, leftIkTarget4, leftIkTarget5;
  gs::Ref<gs::SceneObject> rightIkTarget, rightIkTarget2, rightIkTarget3, rightIkTarget4, rightIkTarget5;
  gs::Ref<gs::SceneObject> hintLeft, hintRight;
  // Metres: the wheel's rim, a circle round the origin of the goals' parent (the column) in its
  // x-z plane. When set, each goal is put back on it after its blends, so a hand moving between
  // grips slides along the rim instead of cutting across the wheel. 0 leaves the blends as they are.
  float rimRadius = 0;

  static constexpr float kWheelPerSteer = 8.5f;  // wheel degrees per degree of the steered wheels
  static constexpr float kWheelLimit = 200;      // degrees either way

  void start() override;
  void update() override;
  void onIK() override;

  float wheelAngle() const { return steerangle; }                                        // degrees, -200..200
  float wristAngle(bool right) const { return right ? rightHandAngle : leftHandAngle; }  // 0..60

 private:
  // One hand's goal, its four grip poses and start poses; the left hand is the right one mirrored.
  struct Side {
    gs::SceneObject *goal, *grip2, *grip3, *grip4, *grip5;
    gs::Quat defaultRot, defaultRot5;
    gs::Vec3 defaultPos, defaultPos5;
    const char* openParam;
    float mirror;  // +1 right, -1 left
  };
  Side side(bool right) const;
  float poseSide(const Side& s);
  void keepOnRim(gs::SceneObject& goal) const;
  void setOpen(const char* param, bool open);

  gs::Animator* anim = nullptr;
  float ikWeightLeft1 = 1;
  float ikWeightRight1 = 1;
  float steerangle = 0;
  float rightHandAngle = 0;
  float leftHandAngle = 0;
  gs::Quat rightHandDefaulRot{1, 0, 0, 0};
  gs::Vec3 rightHandDefaultPos{0};
  gs::Quat leftHandDefaulRot{1, 0, 0, 0};
  gs::Vec3 leftHandDefaultPos{0};
  gs::Quat rightHandDefaulRot5{1, 0, 0, 0};
  gs::Vec3 rightHandDefaultPos5{0};
  gs::Quat leftHandDefaulRot5{1, 0, 0, 0};
  gs::Vec3 leftHandDefaultPos5{0};
};
