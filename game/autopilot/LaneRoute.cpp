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
  // The route line may run along a pavement; beyond it lies a yard or a bay. A line that runs
  // along the road beyond its pavement is a bus that swung wide (a turn round in traffic), and
  // belongs back in the lane.
  gs::Vec2 dir = headingDir(hit.heading);
  float reach = road.width() * 0.5f + road.pavementWidth + 1.5f;
  if (hit.distance > reach && (hit.distance > reach + 6 || std::abs(glm::dot(dir, travel)) < 0.95f)) return q;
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
  // The first point stays unshifted, at the line's own start. step must be above zero or the loop
  // never ends.
  for (float s = step; s < end; s += step) {
    gs::Vec2 a = pointAt(path, s - 1), b = pointAt(path, s + 1);
    gs::Vec2 travel = glm::length(b - a) > 1e-4f ? glm::normalize(b - a) : gs::Vec2(0, 1);
    out.push_back(inLane(pointAt(path, s), travel, town, roads));
  }
  // A 200 m path with 140 m ahead gets samples up to 136 m, then its own vertices past 140 m. When
  // the samples cover the whole path no vertex passes this test, so the last point is added
  // separately.
  for (size_t i = 1; i < path.size(); ++i)
    if (arcTo(path, static_cast<int>(i)) > end) out.push_back(path[i]);
  if (end >= total) out.push_back(path.back());
  return out;
}

std::vector<gs::Vec2> tourAhead(gs::Vec2 pos, gs::Vec2 forward, const TownData& town, const RoadGraph& roads,
                                float metres) {
  std::vector<gs::Vec2> way{pos};
  RoadGraph::RoadHit hit = roads.nearestRoad(pos);
  if (hit.road < 0) return way;
  int road = hit.road;
  bool along = glm::dot(headingDir(hit.heading), forward) >= 0;  // from -> to
  float from = hit.along;
  float gone = 0;
  for (int legs = 0; legs < 8 && gone < metres; ++legs) {
    const auto& pts = town.roads[static_cast<size_t>(road)].points;
    int n = static_cast<int>(pts.size());
    for (int k = 0; k < n; ++k) {
      int i = along ? k : n - 1 - k;
      float s = arcTo(pts, i);
      if (along ? s <= from + 1 : s >= from - 1) continue;  // behind the bus on this road
      float step = glm::length(pts[static_cast<size_t>(i)] - way.back());
      if (step < 0.5f) continue;  // the junction both roads end at
      gone += step;
      way.push_back(pts[static_cast<size_t>(i)]);
    }
    auto [a, b] = roads.ends(road);
    int node = along ? b : a;
    if (node < 0) break;
    // The way it comes in: its last leg, or the bus's own heading when it stands on the junction.
    float in = way.size() >= 2 ? headingOf(way[way.size() - 2], way.back()) : headingOf({0, 0}, forward);
    int next = -1;
    bool nextAlong = true;
    float best = 1e9f;
    for (int r = 0; r < static_cast<int>(town.roads.size()); ++r) {
      if (r == road) continue;
      auto [ra, rb] = roads.ends(r);
      if (ra != node && rb != node) continue;
      const auto& q = town.roads[static_cast<size_t>(r)].points;
      if (q.size() < 2) continue;
      bool out = ra == node;
      float h = out ? headingOf(q[0], q[1]) : headingOf(q[q.size() - 1], q[q.size() - 2]);
      if (float turn = headingDelta(in, h); turn < best) best = turn, next = r, nextAlong = out;
    }
    if (next < 0) {  // a dead end: back the way it came
      next = road;
      nextAlong = !along;
    }
    road = next;
    along = nextAlong;
    from = along ? -1e9f : 1e9f;
  }
  return way;
}

const std::vector<gs::Vec2>& LanePlanner::route(const std::vector<gs::Vec2>& way, const TownData& town,
                                                const RoadGraph& roads) {
  constexpr float kReplanMetres = 3;
  bool sameCorners =
      way.size() == corners_.size() && std::equal(way.begin() + 1, way.end(), corners_.begin() + 1);
  // The distance is taken from where the last plan started, so small moves add up until they reach
  // the limit.
  if (sameCorners && !way.empty() && glm::length(way.front() - corners_.front()) < kReplanMetres)
    return route_;
  corners_ = way;
  route_ = keepRight(way, town, roads);
  return route_;
}

}  // namespace autopilot
