/*
 * Pushes known points through camera, projection and shadow matrices and checks where they land. A
 * view-projection is the projection times the view, so world points enter on the right, and
 * project() carries them to normalized device coordinates, where the visible volume runs from -1
 * to 1 on each axis. The shadow tests feed eight box corners to fitShadow and judge the fitted
 * result by where points land or how far its view shifts.
 */
#include "platform/render/render_math.h"

#include <gtest/gtest.h>

#include "platform/render/camera.h"
#include "platform/scene/scene.h"

namespace gs {
namespace {

// The divide by w turns clip coordinates into normalized ones, so w must not be zero: under a
// perspective matrix a point in the camera's own plane has no result.
Vec3 project(const Mat4& m, const Vec3& p) {
  Vec4 c = m * Vec4(p, 1);
  return Vec3(c) / c.w;
}

TEST(RenderMath, CameraSeesAlongItsForwardWithRightOnTheRight) {
  Engine engine;
  auto* obj = engine.createObject("Cam");
  obj->setPosition(Vec3(5, 2, 0));
  obj->setLocalEulerDegrees(Vec3(0, 90, 0));  // facing +x
  auto* cam = obj->addComponent<Camera>();
  Mat4 vp = cam->projectionMatrix(16.f / 9.f) * cam->viewMatrix();
  Vec3 ahead = project(vp, obj->position() + obj->forward() * 10.f);
  EXPECT_NEAR(ahead.x, 0, 1e-4f);
  EXPECT_NEAR(ahead.y, 0, 1e-4f);
  EXPECT_GT(ahead.z, -1);
  EXPECT_LT(ahead.z, 1);
  EXPECT_GT(project(vp, obj->position() + obj->forward() * 10.f + obj->right()).x, 0);
  EXPECT_GT(project(vp, obj->position() + obj->forward() * 10.f + Vec3(0, 1, 0)).y, 0);
  // Behind the camera and beyond the far plane are outside the clip volume.
  Frustum f = frustumFromMatrix(vp);
  EXPECT_TRUE(f.intersectsSphere(obj->position() + obj->forward() * 50.f, 1));
  EXPECT_FALSE(f.intersectsSphere(obj->position() - obj->forward() * 5.f, 1));
  EXPECT_FALSE(f.intersectsSphere(obj->position() + obj->forward() * 1100.f, 1));
  EXPECT_TRUE(f.intersectsSphere(obj->position() - obj->forward() * 5.f, 5.5f));  // reaches in
}

TEST(RenderMath, OrthographicMapCoversItsHalfHeight) {
  // Half height 100 times aspect 2 gives half width 200, so y = 100 and x = 200 both land on the
  // edge at 1.
  Mat4 p = orthographicMatrix(100, 2, 1, 500);
  EXPECT_NEAR(project(p, Vec3(0, 100, 10)).y, 1, 1e-5f);
  EXPECT_NEAR(project(p, Vec3(200, 0, 10)).x, 1, 1e-5f);
}

TEST(RenderMath, FrustumCornersRoundTrip) {
  Mat4 vp = perspectiveMatrix(60, 1.5f, 0.5f, 80) * viewMatrix(Vec3(1, 2, 3), eulerDegrees(Vec3(20, 40, 0)));
  for (const Vec3& c : frustumCorners(vp)) {
    Vec3 ndc = project(vp, c);
    EXPECT_NEAR(std::abs(ndc.x), 1, 1e-3f);
    EXPECT_NEAR(std::abs(ndc.y), 1, 1e-3f);
    EXPECT_NEAR(std::abs(ndc.z), 1, 1e-3f);
  }
}

TEST(RenderMath, ShadowFitHoldsTheViewerSliceForAnySunAngle) {
  Mat4 slice = perspectiveMatrix(60, 16.f / 9.f, 0.3f, 70) *
               viewMatrix(Vec3(30, 3, -20), eulerDegrees(Vec3(10, 200, 0)));
  auto corners = frustumCorners(slice);
  // The straight-down sun is parallel to world up, where a view built from that fixed up vector
  // would have no sideways axis.
  for (const Vec3& sun : {Vec3(0.3f, -1, 0.4f), Vec3(0, -1, 0), Vec3(1, -0.2f, 0)}) {
    SCOPED_TRACE(sun.x);
    ShadowFit fit = fitShadow(sun, corners, 2048, 150);
    for (const Vec3& c : corners) {
      Vec3 p = project(fit.viewProjection, c);
      EXPECT_LE(std::abs(p.x), 1.001f);
      EXPECT_LE(std::abs(p.y), 1.001f);
      EXPECT_LE(std::abs(p.z), 1.001f);
    }
    // A caster up the sun's ray from the box still lands inside the map's depth range.
    Vec3 caster = project(fit.viewProjection, corners[0] - glm::normalize(sun) * 100.f);
    EXPECT_GE(caster.z, -1);
    // Depth grows along the light's travel.
    EXPECT_LT(project(fit.viewProjection, corners[0]).z, project(fit.viewProjection, corners[0] + sun).z);
  }
}

TEST(RenderMath, ShadowFitMovesInWholeTexels) {
  std::array<Vec3, 8> a, b;
  for (int i = 0; i < 8; ++i) {
    // The bits of i pick the side on each axis: i = 5 gives (30, 0, 30).
    a[i] = Vec3(i & 1 ? 30 : -30, i & 2 ? 10 : 0, i & 4 ? 30 : -30);
    b[i] = a[i] + Vec3(0.01f, 0, 0);  // a tiny move of the viewer
  }
  ShadowFit fa = fitShadow(Vec3(0.3f, -1, 0.2f), a, 1024, 100);
  ShadowFit fb = fitShadow(Vec3(0.3f, -1, 0.2f), b, 1024, 100);
  float texel = 2 * fa.radius / 1024;
  Vec3 d = Vec3(fb.view[3]) - Vec3(fa.view[3]);
  // Half a texel is added before fmod so that rounding around a whole multiple does not jump
  // between 0 and texel: with texel 0.1, both 0.0999 and 0.1001 land near 0.05.
  EXPECT_NEAR(std::fmod(std::abs(d.x) + texel * 0.5f, texel), texel * 0.5f, 1e-3f);
  EXPECT_NEAR(std::fmod(std::abs(d.y) + texel * 0.5f, texel), texel * 0.5f, 1e-3f);
}

}  // namespace
}  // namespace gs
