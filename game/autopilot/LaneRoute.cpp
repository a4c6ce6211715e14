#include "game/autopilot/LaneRoute.h"

#include <algorithm>
#include <cmath>

#include "game/autopilot/AutopilotDriver.h"
#include "game/content/Geometry2D.h"

namespace autopilot {
namespace {

gs::Vec2 inLane(gs::Vec2 q, gs::Vec2 travel, const TownData& town, const RoadGraph& roads) {
  RoadGraph::RoadHit hit = roads.nearestRoad(q);
  if (hit.road < 0) return q;
  const Road& road = town.roads[static_cast<size_t>(hit.road)];
  // The route line may run along a pavement; beyond it lies a yard or a bay.
  if (hit.distance > road.width() * 0.5f + road.pavementWidth + 1.5f) return q;
  gs::Vec2 dir = headingDir(hit.heading);
  if (glm::dot(dir, travel) < 0) dir = -dir;
  gs::Vec2 right{dir.y, -dir.x};
  return pointAt(road.points, hit.along) + right * (road.laneWidth * 0.5f);
}

}  // namespace

std::vector<gs::Vec2> keepRight(const std::vector<gs::Vec2>& path, const TownData& town,
                                const RoadGraph& roads, float ahead, float step) {
  if (path.size() < 2) return path;
  std::vector<gs::Vec2> out{path.front()};
  float total = arcTo(path, static_cast<int>(path.size()) - 1);
  float end = std::min(ahead, total);
  for (float s = step; s < end; s += step) {
    gs::Vec2 a = pointAt(path, s - 1), b = pointAt(path, s + 1);
    gs::Vec2 travel = glm::length(b - a) > 1e-4f ? glm::normalize(b - a) : gs::Vec2(0, 1);
    out.push_back(inLane(pointAt(path, s), travel, town, roads));
  }
  for (size_t i = 1; i < path.size(); ++i)
    if (arcTo(path, static_cast<int>(i)) > end) out.push_back(path[i]);
  if (end >= total) out.push_back(path.back());
  return out;
}

const std::vector<gs::Vec2>& LanePlanner::route(const std::vector<gs::Vec2>& way, const TownData& town,
                                                const RoadGraph& roads) {
  constexpr float kReplanMetres = 3;
  bool sameCorners =
      way.size() == corners_.size() && std::equal(way.begin() + 1, way.end(), corners_.begin() + 1);
  if (sameCorners && !way.empty() && glm::length(way.front() - corners_.front()) < kReplanMetres)
    return route_;
  corners_ = way;
  route_ = keepRight(way, town, roads);
  return route_;
}

}  // namespace autopilot
