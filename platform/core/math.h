#pragma once
// Vector maths for the whole game: glm underneath, a few helpers the game needs often.
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace gs {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// Rotation from Euler angles in degrees (x pitch, y yaw, z roll), applied y, then x, then z.
Quat eulerDegrees(const Vec3& deg);
Vec3 toEulerDegrees(const Quat& q);
float clampf(float v, float lo, float hi);
float lerpf(float a, float b, float t);
// Moves current toward target by at most maxDelta.
float moveTowards(float current, float target, float maxDelta);
inline Vec3 kUp{0, 1, 0};
inline Vec3 kForward{0, 0, 1};
inline Vec3 kRight{1, 0, 0};

}  // namespace gs
