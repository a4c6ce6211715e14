#include "platform/render/graphics.h"

#include <algorithm>

namespace gs {
namespace {
int gQuality = 4;
float gRenderScale = 0;
}  // namespace

int Graphics::qualityLevel() { return gQuality; }
void Graphics::setQualityLevel(int level) { gQuality = std::clamp(level, 0, 5); }
float Graphics::renderScale() { return gRenderScale; }
// NaN and anything at or below 0 mean automatic.
void Graphics::setRenderScale(float scale) {
  gRenderScale = scale > 0 ? std::min(std::max(scale, 0.25f), 1.0f) : 0;
}

}  // namespace gs
