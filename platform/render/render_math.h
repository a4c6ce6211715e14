#pragma once
// The renderer's pure maths: left-handed camera matrices (+z forward, +x right, +y up, as the
// scene's transforms), frustum tests and the shadow map's fit around the viewer.
#include <array>

#include "platform/core/math.h"

namespace gs {

// World-to-view for a camera at `position` turned by `rotation` (scale ignored).
Mat4 viewMatrix(const Vec3& position, const Quat& rotation);
// fovY in degrees (typical 60), clip distances in metres; depth maps to -1..1.
Mat4 perspectiveMatrix(float fovYDegrees, float aspect, float nearClip, float farClip);
// halfHeight: half the visible height in metres (a map of 200 m tall has 100).
Mat4 orthographicMatrix(float halfHeight, float aspect, float nearClip, float farClip);

struct Frustum {
  std::array<Vec4, 6> planes;  // ax + by + cz + d >= 0 inside, normalised
  bool intersectsSphere(const Vec3& center, float radius) const;
};
Frustum frustumFromMatrix(const Mat4& viewProjection);
// The eight world corners of the clip volume of viewProjection (near four first).
std::array<Vec3, 8> frustumCorners(const Mat4& viewProjection);

struct ShadowFit {
  Mat4 view{1};
  Mat4 projection{1};
  Mat4 viewProjection{1};
  float radius = 0;  // metres covered around the centre
};
// A light-space box for a directional light travelling along lightDir around the given corners
// (the viewer's frustum cut at the shadow distance). Casters up to casterMargin metres beyond the
// box towards the light still cast. The box moves in whole shadow-map texels so edges don't crawl.
ShadowFit fitShadow(const Vec3& lightDir, const std::array<Vec3, 8>& corners, int mapSize,
                    float casterMargin);

}  // namespace gs
