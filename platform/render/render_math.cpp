/*
 * Builds the camera matrices, culling planes and shadow box the renderer works from. A projection
 * times a view matrix feeds frustumFromMatrix for culling and frustumCorners for the corners that
 * fitShadow encloses. Nothing here keeps state, and clip depth runs -1..1 throughout.
 */
#include "platform/render/render_math.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace gs {

Mat4 viewMatrix(const Vec3& position, const Quat& rotation) {
  // The conjugate is the inverse only for a unit quaternion, so rotation must be normalised.
  return glm::mat4_cast(glm::conjugate(rotation)) * glm::translate(Mat4(1), -position);
}

Mat4 perspectiveMatrix(float fovYDegrees, float aspect, float nearClip, float farClip) {
  return glm::perspectiveLH_NO(glm::radians(fovYDegrees), std::max(aspect, 1e-3f), nearClip, farClip);
}

Mat4 orthographicMatrix(float halfHeight, float aspect, float nearClip, float farClip) {
  float hw = halfHeight * aspect;
  return glm::orthoLH_NO(-hw, hw, -halfHeight, halfHeight, nearClip, farClip);
}

bool Frustum::intersectsSphere(const Vec3& c, float r) const {
  for (auto& p : planes)
    if (p.x * c.x + p.y * c.y + p.z * c.z + p.w < -r) return false;
  return true;
}

Frustum frustumFromMatrix(const Mat4& m) {
  // Gribb-Hartmann: rows of the matrix combined; glm is column-major so row i is m[.][i].
  auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
  Frustum f;
  f.planes = {row(3) + row(0), row(3) - row(0), row(3) + row(1),
              row(3) - row(1), row(3) + row(2), row(3) - row(2)};
  // Dividing by the normal's length turns plane distances into world units, which intersectsSphere
  // compares with a radius.
  for (auto& p : f.planes) p /= glm::length(Vec3(p));
  return f;
}

std::array<Vec3, 8> frustumCorners(const Mat4& viewProjection) {
  Mat4 inv = glm::inverse(viewProjection);
  std::array<Vec3, 8> out;
  int i = 0;
  for (float z : {-1.f, 1.f})
    for (float y : {-1.f, 1.f})
      for (float x : {-1.f, 1.f}) {
        Vec4 p = inv * Vec4(x, y, z, 1);
        out[i++] = Vec3(p) / p.w;
      }
  return out;
}

ShadowFit fitShadow(const Vec3& lightDir, const std::array<Vec3, 8>& corners, int mapSize,
                    float casterMargin) {
  Vec3 centre(0);
  for (auto& c : corners) centre += c / 8.f;
  float radius = 0;
  for (auto& c : corners) radius = std::max(radius, glm::length(c - centre));
  radius = std::ceil(radius);  // whole metres, so turning the camera does not rescale the map
  Vec3 dir = glm::normalize(lightDir);
  // Within about 8 degrees of vertical the light is nearly parallel to +y, which would leave
  // lookAt without a usable sideways axis, so +z stands in.
  Vec3 up = std::abs(dir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  Mat4 rotation = glm::lookAtLH(Vec3(0), dir, up);
  // Snap the centre to texels in light space.
  float texel = 2 * radius / static_cast<float>(std::max(mapSize, 1));
  Vec3 ls = Vec3(rotation * Vec4(centre, 1));
  // With radius 50 and a 1024 map a texel is about 0.098 m, so x = 1.0 snaps down to 10 texels,
  // about 0.977.
  ls.x = std::floor(ls.x / texel) * texel;
  ls.y = std::floor(ls.y / texel) * texel;
  ShadowFit fit;
  fit.radius = radius;
  fit.view = glm::translate(Mat4(1), -ls) * rotation;
  // Light-space z grows along the light, so moving the near plane back takes in casters nearer the
  // light.
  fit.projection = glm::orthoLH_NO(-radius, radius, -radius, radius, -radius - casterMargin, radius);
  fit.viewProjection = fit.projection * fit.view;
  return fit;
}

}  // namespace gs
