#pragma once
// Analytic two-bone inverse kinematics (shoulder-elbow-wrist, hip-knee-ankle).
#include "platform/core/math.h"

namespace gs {

struct TwoBoneSolution {
  Quat rootDelta{1, 0, 0, 0};  // world rotation to put in front of the root bone's world rotation
  Quat midDelta{1, 0, 0, 0};   // the same for the middle bone, after the root's change
  Vec3 mid{0};                 // new world position of the middle joint
  Vec3 end{0};                 // new world position of the end joint
  bool reached = false;        // false when the goal was out of reach (the chain points at it)
};

// Bends the chain root-mid-end so that end lies on goal, with the middle joint toward hint. A goal
// out of reach straightens the chain toward it; one too close folds it as far as the bones allow.
TwoBoneSolution solveTwoBone(const Vec3& root, const Vec3& mid, const Vec3& end, const Vec3& goal,
                             const Vec3& hint);

}  // namespace gs
