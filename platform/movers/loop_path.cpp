/*
 * Measures a closed polyline by running length. The constructor fills a table of cumulative
 * lengths, one entry longer than the points, with the closing segment last. Both lookups read it:
 * pointAt turns a distance into a position, nearestAlong a position into a distance.
 */
#include "platform/movers/loop_path.h"

#include <algorithm>
#include <cmath>

namespace gs {

LoopPath::LoopPath(std::vector<Vec3> points) : points_(std::move(points)) {
  cumulative_.assign(1, 0);
  for (size_t i = 0; i < points_.size(); ++i) {
    total_ += glm::length(points_[(i + 1) % points_.size()] - points_[i]);
    cumulative_.push_back(total_);
  }
}

Vec3 LoopPath::pointAt(float d) const { return pointAt(d, nullptr); }

// The segment found is the one a search from the start finds: the last whose start is at or
// before d, so a hint gives the same point bit for bit.
Vec3 LoopPath::pointAt(float d, size_t* segment) const {
  if (points_.empty()) return Vec3(0);
  if (total_ <= 0) return points_[0];
  d = std::fmod(d, total_);
  // fmod keeps the sign of d, so on a 40 m loop -3 becomes 37.
  if (d < 0) d += total_;
  const size_t n = cumulative_.size();
  auto fits = [&](size_t i) { return i + 1 < n && cumulative_[i] <= d && cumulative_[i + 1] > d; };
  size_t i;
  if (segment && fits(*segment)) {
    i = *segment;
  } else if (segment && fits(*segment + 1)) {
    i = *segment + 1;
  } else {
    i = std::upper_bound(cumulative_.begin(), cumulative_.end(), d) - cumulative_.begin() - 1;
  }
  // A tiny negative d can round up to total_ itself; the search then lands one past the last
  // segment, and cumulative_[i + 1] would read out of bounds.
  i = std::min(i, points_.size() - 1);
  if (segment) *segment = i;
  float seg = cumulative_[i + 1] - cumulative_[i];
  float t = seg > 0 ? (d - cumulative_[i]) / seg : 0;
  return points_[i] + (points_[(i + 1) % points_.size()] - points_[i]) * t;
}

float LoopPath::nearestAlong(const Vec3& p, float* away) const {
  float best = 1e30f, along = 0;
  for (size_t i = 0; i < points_.size(); ++i) {
    Vec3 a = points_[i], ab = points_[(i + 1) % points_.size()] - a, ap = p - a;
    ab.y = ap.y = 0;
    float len2 = glm::dot(ab, ab);
    float t = len2 > 0 ? std::clamp(glm::dot(ap, ab) / len2, 0.0f, 1.0f) : 0;
    float d = glm::length(ap - ab * t);
    if (d < best) best = d, along = cumulative_[i] + t * std::sqrt(len2);
  }
  // With no points, this reports 1e30 away and distance 0.
  if (away) *away = best;
  return along;
}

}  // namespace gs
