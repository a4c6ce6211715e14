/*
 * Solves the bend as a triangle: the bone lengths and the clamped goal distance fix the joint
 * positions, and the hint chooses the plane. The result is then expressed as two world rotations,
 * to be applied root first.
 */
#include "platform/anim/ik.h"

#include <algorithm>
#include <cmath>

namespace gs {
namespace {

constexpr float kTiny = 1e-6f;

Vec3 perpendicular(const Vec3& v) {
  Vec3 other = std::fabs(v.y) < 0.9f ? kUp : kRight;
  return glm::normalize(glm::cross(v, other));
}

// The part of v at right angles to the unit axis.
Vec3 across(const Vec3& v, const Vec3& axis) { return v - axis * glm::dot(v, axis); }

Quat between(const Vec3& from, const Vec3& to) {
  if (glm::length(from) < kTiny || glm::length(to) < kTiny) return Quat(1, 0, 0, 0);
  return glm::rotation(glm::normalize(from), glm::normalize(to));
}

}  // namespace

TwoBoneSolution solveTwoBone(const Vec3& root, const Vec3& mid, const Vec3& end, const Vec3& goal,
                             const Vec3& hint) {
  TwoBoneSolution s;
  float a = glm::length(mid - root), b = glm::length(end - mid);
  Vec3 toGoal = goal - root;
  float dist = glm::length(toGoal);
  Vec3 dir = dist > kTiny ? toGoal / dist : glm::normalize(end - root + Vec3(0, kTiny, 0));
  // The small margin keeps reach above zero for equal bones, since the cosine below divides by it.
  float reach = std::clamp(dist, std::fabs(a - b) + kTiny, a + b);
  s.reached = std::fabs(reach - dist) < 1e-5f;

  // The bend plane: toward the hint, else the present bend, else any.
  Vec3 pole = across(hint - root, dir);
  if (glm::length(pole) < kTiny) pole = across(mid - root, dir);
  pole = glm::length(pole) < kTiny ? perpendicular(dir) : glm::normalize(pole);

  // Law of cosines for the angle at the root: with a = b = reach = 1, cosA is 0.5 and the middle
  // joint sits 0.866 off the line.
  float cosA = a > kTiny ? std::clamp((a * a + reach * reach - b * b) / (2 * a * reach), -1.0f, 1.0f) : 1.0f;
  float sinA = std::sqrt(std::max(0.0f, 1 - cosA * cosA));
  s.mid = root + a * (dir * cosA + pole * sinA);
  s.end = root + dir * reach;

  s.rootDelta = between(mid - root, s.mid - root);
  // The root's turn carries the end along, so midDelta must be measured from there, not from the
  // original end.
  Vec3 endAfterRoot = root + s.rootDelta * (end - root);
  s.midDelta = between(endAfterRoot - s.mid, s.end - s.mid);
  return s;
}

}  // namespace gs
