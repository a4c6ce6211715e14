#pragma once
// A closed polyline measured along its length: point 0 follows the last. What route cars, the
// kit's progress tracker and the traffic's placement share.
#include <vector>

#include "platform/core/math.h"

namespace gs {

class LoopPath {
 public:
  LoopPath() = default;
  explicit LoopPath(std::vector<Vec3> points);
  const std::vector<Vec3>& points() const { return points_; }
  float length() const { return total_; }
  // The point at a distance along the loop (any distance: it wraps round).
  Vec3 pointAt(float distance) const;
  // The same point, found from the segment a nearby earlier call ended on (*segment, updated):
  // a car walking its loop in small steps does not search the loop each time.
  Vec3 pointAt(float distance, size_t* segment) const;
  // Distance along the loop of the point nearest p (measured flat, ignoring height), and how far
  // p is from it.
  float nearestAlong(const Vec3& p, float* away = nullptr) const;

 private:
  std::vector<Vec3> points_;
  std::vector<float> cumulative_;
  float total_ = 0;
};

}  // namespace gs
