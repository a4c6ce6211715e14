#include "platform/core/math.h"

#include <algorithm>
#include <cmath>

namespace gs {

namespace {
// glm::angleAxis without the sine and cosine calls for no turn, which most axes of a pose are:
// sin(±0) is ±0 and cos(0) is 1, so the quaternion is bit for bit the one glm makes.
Quat turn(float angle, const Vec3& axis) {
  float half = angle * 0.5f;
  return half == 0 ? Quat(1.0f, axis * half) : glm::angleAxis(angle, axis);
}
}  // namespace

Quat eulerDegrees(const Vec3& deg) {
  Vec3 r = glm::radians(deg);
  return turn(r.y, kUp) * turn(r.x, kRight) * turn(r.z, kForward);
}

Vec3 toEulerDegrees(const Quat& q) {
  // Inverse of eulerDegrees (Y-X-Z order).
  Mat4 m = glm::toMat4(q);
  float sx = -m[2][1];
  sx = std::clamp(sx, -1.f, 1.f);
  float x = std::asin(sx);
  float y, z;
  if (std::abs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  return glm::degrees(Vec3(x, y, z));
}

float clampf(float v, float lo, float hi) { return std::max(lo, std::min(hi, v)); }
float lerpf(float a, float b, float t) { return a + (b - a) * t; }
float moveTowards(float current, float target, float maxDelta) {
  if (std::abs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

}  // namespace gs
