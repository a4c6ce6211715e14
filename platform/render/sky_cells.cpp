#include "platform/render/sky_cells.h"

#include <algorithm>
#include <cmath>

namespace gs {
namespace {

constexpr float kGradientEnd = 0.125f;   // the sky shader's ground gradient ends at d.y = -1/8
constexpr float kHalfStep = 0.5f / 255;  // what a colour channel cannot show
constexpr float kGlowWeight = 0.12f;     // the sky shader's wide glow: 0.12 * s^12
constexpr float kGlowPower = 12;

}  // namespace

float flatSkyBelow(const SkyLook& look) {
  float below = std::asin(kGradientEnd);  // radians below the horizon
  if (look.sunBrightness > 0) {
    // The glow cannot be seen further than this from the sun; the sun's disc is far narrower.
    float s = std::pow(kHalfStep / (kGlowWeight * look.sunBrightness), 1 / kGlowPower);
    float glowReach = s < 1 ? std::acos(s) : 0;
    float sunElevation = std::asin(std::clamp(look.toSun.y, -1.f, 1.f));
    below = std::max(below, glowReach - sunElevation);
  }
  if (below >= glm::radians(89.f)) return -1;
  return -std::sin(below);
}

void skyCells(const Mat4& inverseViewProjection, float flatBelow, int columns, int rows,
              std::vector<Vec2>& out) {
  out.clear();
  columns = std::max(columns, 1), rows = std::max(rows, 1);
  auto corner = [&](int i, int j) {
    return Vec2(-1 + 2 * static_cast<float>(i) / static_cast<float>(columns),
                -1 + 2 * static_cast<float>(j) / static_cast<float>(rows));
  };
  std::vector<char> flat(static_cast<size_t>((columns + 1) * (rows + 1)));
  for (int j = 0; j <= rows; ++j)
    for (int i = 0; i <= columns; ++i) {
      Vec2 p = corner(i, j);
      Vec4 nearP = inverseViewProjection * Vec4(p, -1, 1), farP = inverseViewProjection * Vec4(p, 1, 1);
      Vec3 d = Vec3(farP) / farP.w - Vec3(nearP) / nearP.w;
      float len = glm::length(d);
      flat[static_cast<size_t>(j * (columns + 1) + i)] = flatBelow > -1 && len > 0 && d.y <= flatBelow * len;
    }
  auto isFlat = [&](int i, int j) { return flat[static_cast<size_t>(j * (columns + 1) + i)] != 0; };
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < columns; ++i) {
      if (isFlat(i, j) && isFlat(i + 1, j) && isFlat(i, j + 1) && isFlat(i + 1, j + 1)) continue;
      Vec2 a = corner(i, j), b = corner(i + 1, j), c = corner(i + 1, j + 1), d = corner(i, j + 1);
      out.insert(out.end(), {a, b, c, a, c, d});
    }
}

}  // namespace gs
