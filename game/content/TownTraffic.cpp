/*
 * Picks the routes a level drives, splits the car count over them and finds a start distance for
 * each car, all from the town and level data. Route cars follow their route's lane, while kit cars
 * get a circuit made by mirroring a candidate route into the opposite lane. Nothing is kept
 * between calls; the only changing state is the caller's random generator, so the order of calls
 * that draw from it affects where cars start.
 */
#include "game/content/TownTraffic.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "game/content/RoadGraph.h"
#include "platform/movers/loop_path.h"

std::vector<gs::Vec3> routeLane(const TrafficRoute& route) {
  std::vector<gs::Vec3> lane;
  for (const auto& p : route.waypoints) lane.push_back({p.x, 0, p.y});
  return lane;
}

float loopLength(const std::vector<gs::Vec3>& loop) { return gs::LoopPath(loop).length(); }

gs::Vec3 loopPoint(const std::vector<gs::Vec3>& loop, float distance) {
  return gs::LoopPath(loop).pointAt(distance);
}

RouteList townRoutes(const TownData& town, const LevelsData& levels) {
  std::set<std::string> named;
  for (const LevelData& l : levels.levels)
    named.insert(l.extras.trafficRoutes.begin(), l.extras.trafficRoutes.end());
  RouteList own;
  for (size_t i = 0; i < town.trafficRoutes.size(); ++i)
    if (!named.count(town.trafficRoutes[i].id)) own.push_back(i);
  return own;
}

// A level outside the list, such as 0, or one whose names match no route falls back to the town's
// own routes. If that list is empty too, shareCars reads it as every route.
RouteList drivenRoutes(const TownData& town, const LevelsData& levels, int level) {
  RouteList driven;
  if (level >= 1 && level <= static_cast<int>(levels.levels.size()))
    for (const std::string& id : levels.levels[level - 1].extras.trafficRoutes)
      for (size_t i = 0; i < town.trafficRoutes.size(); ++i)
        if (town.trafficRoutes[i].id == id) driven.push_back(i);
  return driven.empty() ? townRoutes(town, levels) : driven;
}

namespace {

RouteList orEvery(const TownData& town, const RouteList& routes) {
  if (!routes.empty()) return routes;
  RouteList every(town.trafficRoutes.size());
  for (size_t i = 0; i < every.size(); ++i) every[i] = i;
  return every;
}

}  // namespace

// Largest remainders, so the shares always add up to the count.
std::vector<int> shareCars(const TownData& town, int count, const RouteList& list) {
  const auto& routes = town.trafficRoutes;
  const RouteList driven = orEvery(town, list);
  // Indexed by the route's place in the town, not in the list, so placeRouteCars can use the index
  // directly.
  std::vector<int> share(routes.size(), 0);
  int weight = 0;
  for (size_t i : driven) weight += std::max(routes[i].cars, 0);
  if (driven.empty() || count <= 0 || weight <= 0) return share;
  std::vector<std::pair<double, size_t>> rest;
  int given = 0;
  for (size_t i : driven) {
    // Seven cars over weights 2, 2 and 1 give 2.8, 2.8 and 1.4, rounded down to 2, 2 and 1. The
    // two cars left over go to the largest remainders, making 3, 3 and 1.
    double exact = static_cast<double>(count) * std::max(routes[i].cars, 0) / weight;
    share[i] = static_cast<int>(exact);
    given += share[i];
    rest.push_back({exact - share[i], i});
  }
  // A stable sort settles equal remainders by list order, so the same input gives the same shares.
  std::stable_sort(rest.begin(), rest.end(), [](auto& a, auto& b) { return a.first > b.first; });
  for (size_t k = 0; given < count; ++k, ++given) ++share[rest[k % rest.size()].second];
  return share;
}

namespace {

// Measures on the ground plane only: 30 m from the bus's marker and kPlacementGap from every car
// placed so far, whichever route it is on.
bool clear(const gs::Vec3& p, const std::vector<gs::Vec3>& taken, const gs::Vec3& keepClear) {
  auto flat = [](gs::Vec3 d) { return std::hypot(d.x, d.z); };
  if (flat(p - keepClear) < 30) return false;
  return std::none_of(taken.begin(), taken.end(),
                      [&](const gs::Vec3& q) { return flat(p - q) < kPlacementGap; });
}

}  // namespace

// Where a route's first car goes: in sight of the bus when the route passes its start (ahead of
// it in its own lane, or coming towards it in the other), else half a spacing in.
float firstCar(const std::vector<gs::Vec3>& lane, float spacing, const gs::Vec3& bus, float busHeading) {
  float away = 0, along = gs::LoopPath(lane).nearestAlong(bus, &away);
  if (away > 150) return spacing * 0.5f;
  gs::Vec3 dir = loopPoint(lane, along + 1) - loopPoint(lane, along);
  float h = glm::radians(busHeading);
  bool sameWay = dir.x * std::sin(h) + dir.z * std::cos(h) > 0;
  // An oncoming car starts 70 m before the lane's nearest point to the bus, so it drives towards
  // it. The result can be negative; the caller adds a full lap.
  return sameWay ? along + 40 : along - 70;
}

std::vector<CarPlacement> placeRouteCars(const TownData& town, int count, const gs::Vec3& keepClear,
                                         float busHeading, std::mt19937_64* draw, const RouteList& routes) {
  std::vector<CarPlacement> cars;
  std::vector<gs::Vec3> taken;
  std::vector<int> share = shareCars(town, count, routes);
  for (size_t r = 0; r < share.size(); ++r) {
    if (share[r] == 0) continue;
    std::vector<gs::Vec3> lane = routeLane(town.trafficRoutes[r]);
    float total = loopLength(lane);
    if (lane.size() < 2 || total <= 0) continue;
    for (int k = 0; k < share[r]; ++k) {
      // Evenly spread, then nudged on along the lane until the spot is free.
      float spacing = total / share[r];
      // The first car takes no number from the generator, so it stays in sight of the bus and
      // later draws don't shift because of it.
      float jitter = draw && k > 0 ? std::uniform_real_distribution<float>(0.f, 0.5f)(*draw) : 0.f;
      float d = firstCar(lane, spacing, keepClear, busHeading) + (k + jitter) * spacing + total;
      // Tries a spot every 7 m for at most one lap. If none is clear the car still goes in at the
      // last spot, so a crowded lane doesn't lower the count.
      for (float moved = 0; moved < total && !clear(loopPoint(lane, d), taken, keepClear); moved += 7) d += 7;
      taken.push_back(loopPoint(lane, d));
      cars.push_back({static_cast<int>(r), lane, town.trafficRoutes[r].speedKmh / 3.6f, std::fmod(d, total)});
    }
  }
  return cars;
}

namespace {

gs::Vec2 flat(const gs::Vec3& p) { return {p.x, p.z}; }

// Where line p + s·d meets line q + t·e; q when they are parallel.
gs::Vec3 meet(const gs::Vec3& p, const gs::Vec3& d, const gs::Vec3& q, const gs::Vec3& e) {
  // The cross product of the directions, near zero when they are parallel. From (0, 0) along x and
  // (5, 5) along z it is 1 and s is 5, so the lines meet at (5, 0).
  float den = d.x * e.z - d.z * e.x;
  if (std::abs(den) < 1e-4f) return q;
  float s = ((q.x - p.x) * e.z - (q.z - p.z) * e.x) / den;
  return p + d * s;
}

struct LaneSample {
  gs::Vec2 p, dir;
};

std::vector<LaneSample> samples(const std::vector<gs::Vec3>& loop) {
  std::vector<LaneSample> out;
  float total = loopLength(loop);
  for (float d = 0; d < total; d += 10) {
    gs::Vec3 a = loopPoint(loop, d), b = loopPoint(loop, d + 1);
    gs::Vec2 dir = flat(b - a);
    // Normalising a zero vector would give NaN, so a sample without a direction is dropped.
    if (glm::length(dir) > 0) out.push_back({flat(a), glm::normalize(dir)});
  }
  return out;
}

// How often a loop runs in the same lane as some route car.
int sharedLane(const TownData& town, const RouteList& driven, const std::vector<gs::Vec3>& loop) {
  // Counts pairs of samples less than 2.5 m apart whose directions differ by less than 60 degrees;
  // traffic the other way on the same road doesn't count. The total is only good for comparing
  // loops.
  std::vector<LaneSample> mine = samples(loop);
  int shared = 0;
  for (size_t r : driven)
    for (const LaneSample& o : samples(routeLane(town.trafficRoutes[r])))
      for (const LaneSample& m : mine)
        if (glm::length(m.p - o.p) < 2.5f && glm::dot(m.dir, o.dir) > 0.5f) ++shared;
  return shared;
}

}  // namespace

std::vector<gs::Vec3> oppositeLane(const TownData& town, const TrafficRoute& route) {
  std::vector<gs::Vec3> lane = routeLane(route);
  size_t n = lane.size();
  if (n < 3) return {};
  RoadGraph graph(town);
  // Each leg moved across the centreline by twice its distance from it, then the turns rejoined.
  std::vector<gs::Vec3> from(n), dir(n);
  for (size_t i = 0; i < n; ++i) {
    gs::Vec3 a = lane[i], b = lane[(i + 1) % n];
    gs::Vec3 d = glm::length(b - a) > 0 ? glm::normalize(b - a) : gs::Vec3(0, 0, 1);
    // A lane 1.75 m right of the centreline moves 3.5 m left and ends up 1.75 m on the other side.
    gs::Vec3 right{d.z, 0, -d.x};
    float off = graph.nearestRoad(flat((a + b) * 0.5f)).distance;
    from[i] = a - right * (2 * off);
    dir[i] = d;
  }
  std::vector<gs::Vec3> out;
  // Walks the corners backwards because the opposite lane is driven the other way. Corner i is
  // where the moved legs before and after it cross; on a straight run these are parallel and
  // meet() returns the start of the later leg.
  for (size_t i = n; i-- > 0;)
    out.push_back(meet(from[(i + n - 1) % n], dir[(i + n - 1) % n], from[i], dir[i]));
  return out;
}

std::vector<gs::Vec3> kitCircuit(const TownData& town, const RouteList& candidates, const RouteList& driven) {
  std::vector<gs::Vec3> best;
  int fewest = 1 << 30;
  for (size_t r : candidates) {
    std::vector<gs::Vec3> loop = oppositeLane(town, town.trafficRoutes[r]);
    if (loop.empty()) continue;
    int shared = sharedLane(town, driven, loop);
    // A strict comparison keeps the earlier candidate on a tie. An empty driven list shares
    // nothing, so the first usable candidate wins.
    if (shared < fewest) fewest = shared, best = std::move(loop);
  }
  return best;
}

std::vector<float> placeKitCars(const TownData& town, const std::vector<gs::Vec3>& circuit, int count,
                                const gs::Vec3& keepClear, std::mt19937_64* draw, const RouteList& driven) {
  std::vector<float> spots;
  float total = loopLength(circuit);
  if (count <= 0 || total <= 0) return spots;
  auto nearNode = [&](const gs::Vec3& p) {
    return std::any_of(town.nodes.begin(), town.nodes.end(),
                       [&](const RoadNode& n) { return glm::length(n.pos - flat(p)) < 25; });
  };
  std::vector<LaneSample> lanes;
  for (size_t r : driven)
    for (const LaneSample& s : samples(routeLane(town.trafficRoutes[r]))) lanes.push_back(s);
  // A sleeping kit car holds up every route car behind it: it waits on a street they do not drive.
  auto onDrivenStreet = [&](const gs::Vec3& p) {
    // Direction is ignored, so the opposite lane of a driven street counts too. With lanes 3.5 m
    // apart and samples every 10 m, the nearest sample on a straight is at most about 6.1 m away,
    // within the 8 m limit.
    return std::any_of(lanes.begin(), lanes.end(),
                       [&](const LaneSample& s) { return glm::length(s.p - flat(p)) < 8; });
  };
  for (int k = 0; k < count; ++k) {
    // Asleep in the middle of a block, so no crossing traffic meets a parked car in a junction.
    float at = draw ? std::uniform_real_distribution<float>(0.2f, 0.8f)(*draw) : 0.5f;
    // Each car has its own stretch of total / count: with three cars on 300 m and no draw, they
    // begin their search at 50, 150 and 250 m.
    float first = (k + at) * total / count, d = first;
    // The first lap applies every rule; the second gives up only the driven-street rule. If both
    // fail, d has gone a full lap and the car rests within 5 m of where its search began.
    for (bool strict : {true, false}) {
      for (d = first; d < first + total; d += 5) {
        gs::Vec3 p = loopPoint(circuit, d);
        if (!nearNode(p) && glm::length(flat(p - keepClear)) > 40 && !(strict && onDrivenStreet(p))) break;
      }
      if (d < first + total) break;
    }
    spots.push_back(std::fmod(d, total));
  }
  return spots;
}
