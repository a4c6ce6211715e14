/*
 * Works in linear light, because mixing or weighing gamma-encoded channels would give wrong sums.
 * simulate converts back to display values at the end, while contrast compares the linear
 * luminances directly.
 */
#include "game/camera/ColourVision.h"

#include <algorithm>
#include <cmath>

namespace ColourVision {
namespace {

float toLinear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
float toDisplay(float c) {
  // The matrices can leave the range: pure green under protan gives red 1.05, pure blue gives
  // -0.20. These become 1 and 0.
  c = std::clamp(c, 0.0f, 1.0f);
  return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1 / 2.4f) - 0.055f;
}

// Rows of each matrix, severity 1.
constexpr float kMatrices[3][3][3] = {
    {{0.152286f, 1.052583f, -0.204868f},
     {0.114503f, 0.786281f, 0.099216f},
     {-0.003882f, -0.048116f, 1.051998f}},
    {{0.367322f, 0.860646f, -0.227968f},
     {0.280085f, 0.672501f, 0.047413f},
     {-0.011820f, 0.042940f, 0.968881f}},
    {{1.255528f, -0.076749f, -0.178779f},
     {-0.078411f, 0.930809f, 0.147602f},
     {0.004733f, 0.691367f, 0.303900f}},
};

}  // namespace

const char* name(Deficiency d) {
  static const char* const names[] = {"normal", "protan", "deutan", "tritan"};
  return names[static_cast<int>(d)];
}

gs::Vec3 simulate(gs::Vec3 srgb, Deficiency d) {
  if (d == Deficiency::none) return srgb;
  // "none" has no matrix, hence the minus one: protan, value 1, takes entry 0. Each row sums to
  // about 1, so greys stay grey.
  const auto& m = kMatrices[static_cast<int>(d) - 1];
  gs::Vec3 lin{toLinear(srgb.x), toLinear(srgb.y), toLinear(srgb.z)}, out;
  for (int r = 0; r < 3; ++r) out[r] = toDisplay(m[r][0] * lin.x + m[r][1] * lin.y + m[r][2] * lin.z);
  return out;
}

float luminance(gs::Vec3 srgb) {
  return 0.2126f * toLinear(srgb.x) + 0.7152f * toLinear(srgb.y) + 0.0722f * toLinear(srgb.z);
}

float contrast(gs::Vec3 a, gs::Vec3 b) {
  float la = luminance(a), lb = luminance(b);
  // Taking the larger on top makes the argument order irrelevant. White on black gives 1.05 / 0.05
  // = 21, and the added 0.05 keeps black from dividing by zero.
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

}  // namespace ColourVision
