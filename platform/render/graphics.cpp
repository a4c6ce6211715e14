#include "platform/render/graphics.h"

#include <algorithm>

namespace gs {
namespace {
int gQuality = 4;
}

int Graphics::qualityLevel() { return gQuality; }
void Graphics::setQualityLevel(int level) { gQuality = std::clamp(level, 0, 5); }

}  // namespace gs
