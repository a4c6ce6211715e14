/*
 * Spreads a given number of cars over the town's closed traffic routes. placeRouteCars first
 * splits the count by route weight, then walks each lane by distance to find a start point for
 * each car. Positions are distances along a loop whose last point joins the first, and they wrap
 * at its length.
 */
#include "game/town/TownTraffic.h"

#include <algorithm>
#include <cmath>

// Waypoints are flat, so their y becomes the world's z and the height is 0.
std::vector<gs::Vec3> routeLane(const TrafficRoute& route) {
  std::vector<gs::Vec3> lane;
  for (const auto& p : route.waypoints) lane.push_back({p.x, 0, p.y});
  return lane;
}

float loopLength(const std::vector<gs::Vec3>& loop) {
  float total = 0;
  for (size_t i = 0; i < loop.size(); ++i) total += glm::length(loop[(i + 1) % loop.size()] - loop[i]);
  return total;
}

gs::Vec3 loopPoint(const std::vector<gs::Vec3>& loop, float distance) {
  if (loop.empty()) return gs::Vec3(0);
  float total = loopLength(loop);
  if (total <= 0) return loop[0];
  // fmod keeps the sign, so a negative distance needs one more length: -30 on a loop of 100
  // becomes 70.
  distance = std::fmod(distance, total);
  if (distance < 0) distance += total;
  for (size_t i = 0; i < loop.size(); ++i) {
    gs::Vec3 a = loop[i], b = loop[(i + 1) % loop.size()];
    float seg = glm::length(b - a);
    // Repeated points make a segment of zero length, which is skipped to avoid dividing by zero.
    if (distance <= seg && seg > 0) return a + (b - a) * (distance / seg);
    distance -= seg;
  }
  return loop[0];
}

// Largest remainders, so the shares always add up to the count.
std::vector<int> shareCars(const TownData& town, int count) {
  const auto& routes = town.trafficRoutes;
  std::vector<int> share(routes.size(), 0);
  int weight = 0;
  for (const auto& r : routes) weight += std::max(r.cars, 0);
  if (routes.empty() || count <= 0 || weight <= 0) return share;
  std::vector<std::pair<double, size_t>> rest;
  int given = 0;
  // Five cars over weights 2, 1 and 1 are exactly 2.5, 1.25 and 1.25; rounding down gives 2, 1 and
  // 1, and the car left goes to the first route.
  for (size_t i = 0; i < routes.size(); ++i) {
    double exact = static_cast<double>(count) * std::max(routes[i].cars, 0) / weight;
    share[i] = static_cast<int>(exact);
    given += share[i];
    rest.push_back({exact - share[i], i});
  }
  // The stable sort gives equal remainders to the earlier route, so the same input always yields
  // the same split.
  std::stable_sort(rest.begin(), rest.end(), [](auto& a, auto& b) { return a.first > b.first; });
  for (size_t k = 0; given < count; ++k, ++given) ++share[rest[k % rest.size()].second];
  return share;
}

namespace {

bool clear(const gs::Vec3& p, const std::vector<gs::Vec3>& taken, const gs::Vec3& keepClear) {
  auto flat = [](gs::Vec3 d) { return std::hypot(d.x, d.z); };
  if (flat(p - keepClear) < 30) return false;
  return std::none_of(taken.begin(), taken.end(), [&](const gs::Vec3& q) { return flat(p - q) < kPlacementGap; });
}

}  // namespace

std::vector<CarPlacement> placeRouteCars(const TownData& town, int count, const gs::Vec3& keepClear) {
  std::vector<CarPlacement> cars;
  std::vector<gs::Vec3> taken;
  std::vector<int> share = shareCars(town, count);
  for (size_t r = 0; r < share.size(); ++r) {
    std::vector<gs::Vec3> lane = routeLane(town.trafficRoutes[r]);
    float total = loopLength(lane);
    if (lane.size() < 2 || total <= 0) continue;
    for (int k = 0; k < share[r]; ++k) {
      // Evenly spread, then nudged on along the lane until the spot is free.
      float d = (k + 0.5f) * total / share[r];
      // The search ends after one lap at most; if no spot was free, the car is placed at the last
      // one tried.
      for (float moved = 0; moved < total && !clear(loopPoint(lane, d), taken, keepClear); moved += 7) d += 7;
      // The list spans all routes, so cars also keep their gap where lanes meet or cross.
      taken.push_back(loopPoint(lane, d));
      cars.push_back({static_cast<int>(r), lane, town.trafficRoutes[r].speedKmh / 3.6f, std::fmod(d, total)});
    }
  }
  return cars;
}
