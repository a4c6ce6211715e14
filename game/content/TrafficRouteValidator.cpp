// The traffic routes' checks: a speed, enough waypoints, every metre of the loop on a road and in
// the right-hand lane, and no two routes meeting head-on or running side by side inside a car's
// width (sharing a lane the same way is fine: the cars queue); and every level names only routes
// the town has.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <unordered_map>

#include "game/content/ContentValidator.h"
#include "game/content/ValidationHelpers.h"

namespace {

constexpr float kSampleStep = 5;  // metres between checked points along a route
constexpr float kCarHalfWidth = 0.9f;
constexpr float kJunctionReach = 14;  // metres round a node where lanes cross and turn

struct Sample {
  gs::Vec2 p, dir;
  int route;
};

struct CentreHit {
  gs::Vec2 point, dir;
  float distance = 1e30f;
  const Road* road = nullptr;
};

CentreHit nearestCentre(const TownData& town, const gs::Vec2& p) {
  CentreHit best;
  for (const Road& r : town.roads)
    for (size_t i = 0; i + 1 < r.points.size(); ++i) {
      gs::Vec2 a = r.points[i], ab = r.points[i + 1] - a;
      float len2 = glm::dot(ab, ab);
      float t = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0;
      gs::Vec2 c = a + ab * t;
      float d = glm::length(p - c);
      if (d < best.distance) best = {c, len2 > 0 ? ab / std::sqrt(len2) : gs::Vec2(0, 1), d, &r};
    }
  return best;
}

bool nearJunction(const TownData& town, const gs::Vec2& p) {
  for (const RoadNode& n : town.nodes)
    if (glm::length(p - n.pos) < kJunctionReach) return true;
  return false;
}

std::string at(const gs::Vec2& p) {
  return std::string("[").append(metresText(p.x)).append(", ").append(metresText(p.y)).append("]");
}

class RouteCheck {
 public:
  RouteCheck(const TownData& town, ValidationProblems& out) : town_(town), out_(out) {}

  void route(size_t i) {
    const TrafficRoute& t = town_.trafficRoutes[i];
    std::string place = indexedPlace("trafficRoutes", i);
    if (!(t.speedKmh > 0)) add(place + ".speedKmh", "expected a speed above 0 km/h");
    if (t.waypoints.size() < 3) {
      add(place + ".waypoints", "has " + std::to_string(t.waypoints.size()) +
                                    " waypoints; a loop needs at least 3 (with 2 it turns back into itself)");
      return;
    }
    for (size_t k = 0; k < t.waypoints.size(); ++k) segment(i, k, place);
  }

  // Pairs of routes that meet head-on or overlap, each pair named once. The samples are filed by
  // cell of the reach, so a town of many routes costs what its samples cost.
  void crossings() {
    constexpr float kReach = 2 * kCarHalfWidth + 0.8f;
    auto cellOf = [](float v) { return static_cast<int64_t>(std::floor(v / kReach)); };
    auto key = [](int64_t x, int64_t z) { return (x << 32) ^ (z & 0xffffffff); };
    std::unordered_map<int64_t, std::vector<size_t>> cells;
    for (size_t i = 0; i < samples_.size(); ++i)
      cells[key(cellOf(samples_[i].p.x), cellOf(samples_[i].p.y))].push_back(i);
    std::map<std::pair<int, int>, bool> named;
    std::vector<size_t> near;
    for (size_t a = 0; a < samples_.size(); ++a) {
      near.clear();
      int64_t cx = cellOf(samples_[a].p.x), cz = cellOf(samples_[a].p.y);
      for (int64_t dx = -1; dx <= 1; ++dx)
        for (int64_t dz = -1; dz <= 1; ++dz)
          if (auto it = cells.find(key(cx + dx, cz + dz)); it != cells.end())
            for (size_t b : it->second)
              if (b > a) near.push_back(b);
      std::sort(near.begin(), near.end());
      for (size_t b : near) {
        const Sample &s = samples_[a], &o = samples_[b];
        if (s.route == o.route || glm::length(s.p - o.p) >= kReach) continue;
        bool headOn = glm::dot(s.dir, o.dir) < -0.5f;
        gs::Vec2 rel = o.p - s.p;
        float lateral = std::abs(rel.x * s.dir.y - rel.y * s.dir.x);
        if (!headOn && lateral < 0.6f) continue;  // one lane shared the same way
        auto key = std::make_pair(s.route, o.route);
        if (named[key]) continue;
        named[key] = true;
        add(indexedPlace("trafficRoutes", o.route),
            std::string(headOn ? "meets route '" : "overlaps route '") + town_.trafficRoutes[s.route].id +
                "' at " + at(o.p) + (headOn ? ": cars would drive into each other" : ": cars would touch"));
      }
    }
  }

 private:
  void add(const std::string& place, const std::string& text) { out_.add(town_.file, place, text); }

  void segment(size_t route, size_t k, const std::string& place) {
    const auto& w = town_.trafficRoutes[route].waypoints;
    gs::Vec2 a = w[k], b = w[(k + 1) % w.size()];
    float len = glm::length(b - a);
    if (len <= 0) return;
    gs::Vec2 dir = (b - a) / len;
    std::string where = place + ".waypoints[" + std::to_string(k) + "]";
    for (float d = 0; d < len; d += kSampleStep) {
      gs::Vec2 p = a + dir * d;
      if (nearJunction(town_, p)) continue;
      CentreHit c = nearestCentre(town_, p);
      if (!c.road || c.distance > c.road->width() * 0.5f - kCarHalfWidth) {
        add(where, d == 0 ? "is off the road" : "the way to the next waypoint leaves the road at " + at(p));
        return;
      }
      gs::Vec2 off = p - c.point, right{dir.y, -dir.x};
      if (c.distance > 0.3f && glm::dot(off, right) < 0) {
        add(where, "drives on the left of road '" + c.road->id + "' at " + at(p) + ", into oncoming traffic");
        return;
      }
      if (std::fmod(d, 10.0f) < kSampleStep) samples_.push_back({p, dir, static_cast<int>(route)});
    }
  }

  const TownData& town_;
  ValidationProblems& out_;
  std::vector<Sample> samples_;
};

}  // namespace

void validateTrafficRoutes(const TownData& town, ValidationProblems& out) {
  RouteCheck check(town, out);
  for (size_t i = 0; i < town.trafficRoutes.size(); ++i) check.route(i);
  check.crossings();
}

void validateTrafficRouteLevels(const LevelsData& levels, const TownData& town, ValidationProblems& out) {
  std::set<std::string> ids;
  for (const TrafficRoute& r : town.trafficRoutes) ids.insert(r.id);
  checkNamedByLevels(levels, &LevelExtras::trafficRoutes, "trafficRoutes", ids, "traffic route", town.file,
                     out);
}
