/*
 * Averages frame times over a window of frames and moves the scale by one step, then judges a step
 * down by the next window's average.
 */
#include "platform/render/render_scale.h"

#include <algorithm>

namespace gs {

void RenderScale::set(float scale) {
  automatic_ = scale <= 0;
  scale_ = automatic_ ? 1.0f : std::clamp(scale, 0.25f, 1.0f);
  floor_ = kMin;
  beforeStepMs_ = 0;
  sumMs_ = 0;
  frames_ = 0;
}

void RenderScale::frameTook(float ms) {
  if (!automatic_) return;
  // A hitch (a load, a window drag) says nothing about the drawing cost.
  sumMs_ += std::min(ms, 100.0f);
  if (++frames_ < kWindow) return;
  float average = sumMs_ / static_cast<float>(frames_);
  sumMs_ = 0;
  frames_ = 0;
  if (beforeStepMs_ > 0) {
    // After a step down made at 20 ms, the next average must be under 19 ms.
    bool paid = average < beforeStepMs_ * kMustGain;
    beforeStepMs_ = 0;
    if (!paid) {
      scale_ = std::min(1.0f, scale_ + kStep);
      floor_ = scale_;
      return;
    }
  }
  // The small slack absorbs rounding from repeated 0.1 steps, so the floor itself stays reachable.
  if (average > kSlowMs && scale_ - kStep >= floor_ - 1e-4f) {
    beforeStepMs_ = average;
    scale_ = std::max(floor_, scale_ - kStep);
  } else if (average < kQuickMs) {
    scale_ = std::min(1.0f, scale_ + kStep);
  }
}

}  // namespace gs
