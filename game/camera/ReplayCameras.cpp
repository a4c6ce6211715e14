#include "game/camera/ReplayCameras.h"

#include <cmath>

namespace {

float flatDistance(gs::Vec3 a, gs::Vec3 b) { return glm::length(gs::Vec2(a.x - b.x, a.z - b.z)); }

}  // namespace

int ReplayCameras::nearestSpot(gs::Vec3 busPos) const {
  int best = -1;
  float bestDistance = 0;
  for (size_t i = 0; i < spots_.size(); ++i) {
    float d = flatDistance(spots_[i].position, busPos);
    if (d > (spots_[i].bay ? kBayRange : kJunctionRange)) continue;
    if (best < 0 || d < bestDistance) best = static_cast<int>(i), bestDistance = d;
  }
  return best;
}

ReplayView ReplayCameras::choose(gs::Vec3 busPos, gs::Vec3 busForward, double seconds) {
  gs::Vec3 ahead = glm::length(gs::Vec2(busForward.x, busForward.z)) > 1e-3f
                       ? glm::normalize(gs::Vec3(busForward.x, 0, busForward.z))
                       : gs::kForward;
  const gs::Vec3 target = busPos + gs::Vec3(0, 1.5f, 0);
  int spot = nearestSpot(busPos);
  // The camera already standing keeps the view while the bus is still in its range.
  if (current_ >= 0 && flatDistance(spots_[current_].position, busPos) <=
                           (spots_[current_].bay ? kBayRange : kJunctionRange) + 5)
    spot = current_;
  if (spot >= 0) {
    if (spot != current_) {
      // It stands ahead of the bus, off to one side and up on a post, so the bus drives into the
      // picture and the corner buildings stay behind the camera's back.
      gs::Vec3 side(ahead.z, 0, -ahead.x);
      standpoint_ = spots_[spot].position + ahead * 14.0f + side * 5.0f + gs::Vec3(0, 7.0f, 0);
      current_ = spot;
    }
    return {standpoint_, target, spots_[spot].bay ? "Trackside: bay" : "Trackside: junction", false};
  }
  current_ = -1;
  if (std::fmod(seconds, 2 * kOpenRoadTurn) < kOpenRoadTurn)
    return {busPos - ahead * 17.0f + gs::Vec3(0, 6.5f, 0), target + ahead * 4.0f, "Chase", false};
  return {busPos + gs::Vec3(0, 55, 0) - ahead * 6.0f, busPos, "Top", true};
}

gs::Quat ReplayCameras::lookRotation(gs::Vec3 eye, gs::Vec3 target) {
  gs::Vec3 look = target - eye;
  if (glm::length(look) < 1e-4f) return gs::Quat(1, 0, 0, 0);
  return glm::quatLookAtLH(glm::normalize(look), gs::kUp);
}
