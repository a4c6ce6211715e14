#include "platform/render/sky_cells.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/render_math.h"

namespace gs {
namespace {

// The sky shader's colour for a view direction (one channel of each colour is enough: the test
// uses grey sky colours and a white sun).
float skyShade(Vec3 d, const Vec3& toSun, float sun) {
  d = glm::normalize(d);
  const float top = 0.3f, horizon = 0.72f, ground = 0.42f;
  float c = d.y >= 0 ? horizon + (top - horizon) * std::pow(d.y, 0.6f)
                     : horizon + (ground - horizon) * std::min(-d.y * 8, 1.f);
  float s = std::max(glm::dot(d, toSun), 0.f);
  return c + sun * (std::pow(s, 600.f) * 0.8f + std::pow(s, 12.f) * 0.12f);
}

// Every point of every left-out cell shows the ground colour to within half a colour step, and
// a view looking down leaves out much of the screen while one looking up keeps it all.
TEST(SkyCells, LeftOutCellsShowOnlyTheFlatGroundColour) {
  struct Case {
    float pitch, yaw, sunElevation, sunYaw, sun;
  };
  const Case cases[] = {
      {20, 0, 40, 30, 0.7f}, {45, 120, 40, 120, 1},  {10, 0, 5, 0, 1},
      {60, 0, 80, 0, 1.2f},  {15, 200, -10, 200, 1}, {-30, 0, 40, 0, 1},
  };
  constexpr int kColumns = 16, kRows = 12;
  for (const Case& c : cases) {
    Quat view = eulerDegrees({c.pitch, c.yaw, 0});
    Mat4 vp = perspectiveMatrix(60, 16.f / 9.f, 0.3f, 1000) * viewMatrix(Vec3(3, 4, 5), view);
    Mat4 inverse = glm::inverse(vp);
    float e = glm::radians(c.sunElevation), a = glm::radians(c.sunYaw);
    Vec3 toSun(std::cos(e) * std::sin(a), std::sin(e), std::cos(e) * std::cos(a));
    float flat = flatSkyBelow({toSun, c.sun});
    std::vector<Vec2> kept;
    skyCells(inverse, flat, kColumns, kRows, kept);
    ASSERT_EQ(kept.size() % 6, 0u);
    auto isKept = [&](Vec2 centre) {
      for (size_t i = 0; i < kept.size(); i += 6)
        if (centre.x > kept[i].x && centre.x < kept[i + 2].x && centre.y > kept[i].y &&
            centre.y < kept[i + 2].y)
          return true;
      return false;
    };
    int leftOut = 0;
    for (int j = 0; j < kRows; ++j)
      for (int i = 0; i < kColumns; ++i) {
        Vec2 lo(-1 + 2.f * i / kColumns, -1 + 2.f * j / kRows), size(2.f / kColumns, 2.f / kRows);
        if (isKept(lo + size * 0.5f)) continue;
        ++leftOut;
        for (float u = 0; u <= 1; u += 0.25f)
          for (float v = 0; v <= 1; v += 0.25f) {
            Vec2 p = lo + size * Vec2(u, v);
            Vec4 n = inverse * Vec4(p, -1, 1), f = inverse * Vec4(p, 1, 1);
            Vec3 d = Vec3(f) / f.w - Vec3(n) / n.w;
            EXPECT_NEAR(skyShade(d, toSun, c.sun), 0.42f, 0.5f / 255)
                << "pitch " << c.pitch << " sun " << c.sunElevation << " at " << p.x << "," << p.y;
          }
      }
    if (c.pitch >= 20 && c.sunElevation >= 40) {
      EXPECT_GT(leftOut, kColumns * kRows / 3) << "pitch " << c.pitch;
    }
    if (c.pitch < 0) {
      EXPECT_EQ(leftOut, 0);
    }
  }
  // A sun below the horizon glows over the ground's part of the sky: nothing is flat there.
  EXPECT_EQ(flatSkyBelow({Vec3(0, -0.9f, 0.44f), 1}), -1);
}

}  // namespace
}  // namespace gs
