/*
 * Builds a graph from the town's nodes and roads and answers questions of place and distance on
 * it. The constructor resolves road ends to node indices, links them both ways and numbers the
 * connected parts of the network. Queries project a point onto road polylines to get a RoadHit,
 * and routeMetres joins two such hits by running a shortest path search from the ends of the first
 * road.
 */
#include "game/content/RoadGraph.h"

#include <algorithm>
#include <limits>
#include <queue>

#include "game/content/Geometry2D.h"

namespace {
// Marks the unreachable; adding metres to it leaves it infinite, so sums need no extra test.
constexpr float kFar = std::numeric_limits<float>::infinity();
}

// Keeps a reference to the town, which must outlive the graph and keep its roads and nodes in
// place, because the indices here point into them.
RoadGraph::RoadGraph(const TownData& town) : town_(town), adjacency_(town.nodes.size()) {
  for (const Road& r : town.roads) {
    int a = nodeIndex(r.from), b = nodeIndex(r.to);
    // Ends and length are stored even for a road with an unknown node, so both lists stay in step
    // with town.roads; such a road just gets no edge.
    ends_.push_back({a, b});
    roadLength_.push_back(r.length());
    if (a < 0 || b < 0) continue;
    adjacency_[a].push_back({b, roadLength_.back()});
    adjacency_[b].push_back({a, roadLength_.back()});
  }
  component_.assign(adjacency_.size(), -1);
  int next = 0;
  // Each node without a number starts a flood that gives its number to everything reachable. Nodes
  // are numbered as they are pushed, so none goes on the stack twice.
  for (size_t s = 0; s < adjacency_.size(); ++s) {
    if (component_[s] >= 0) continue;
    std::vector<int> stack{static_cast<int>(s)};
    component_[s] = next;
    while (!stack.empty()) {
      int n = stack.back();
      stack.pop_back();
      for (const Edge& e : adjacency_[n])
        if (component_[e.to] < 0) component_[e.to] = next, stack.push_back(e.to);
    }
    ++next;
  }
}

int RoadGraph::nodeIndex(const std::string& id) const {
  for (size_t i = 0; i < town_.nodes.size(); ++i)
    if (town_.nodes[i].id == id) return static_cast<int>(i);
  return -1;
}

RoadGraph::RoadHit RoadGraph::nearestRoad(const gs::Vec2& p) const {
  RoadHit best;
  for (size_t i = 0; i < town_.roads.size(); ++i) {
    PolylineHit h = nearestOnPolyline(p, town_.roads[i].points);
    if (h.distance < best.distance) best = {static_cast<int>(i), h.distance, h.along, h.heading};
  }
  return best;
}

RoadGraph::RoadHit RoadGraph::onRoad(const std::string& roadId, const gs::Vec2& p) const {
  for (size_t i = 0; i < town_.roads.size(); ++i) {
    if (town_.roads[i].id != roadId) continue;
    PolylineHit h = nearestOnPolyline(p, town_.roads[i].points);
    return {static_cast<int>(i), h.distance, h.along, h.heading};
  }
  return nearestRoad(p);
}

bool RoadGraph::roadsConnected(int roadA, int roadB) const {
  if (roadA < 0 || roadB < 0) return false;
  if (roadA == roadB) return true;
  int ca = component(ends_[roadA].first), cb = component(ends_[roadB].first);
  return ca >= 0 && ca == cb;
}

std::vector<float> RoadGraph::distancesFrom(int node) const {
  std::vector<float> d(adjacency_.size(), kFar);
  // A road end that meets no other road has no node: nothing is reached from it.
  if (node < 0 || node >= static_cast<int>(adjacency_.size())) return d;
  using Item = std::pair<float, int>;
  std::priority_queue<Item, std::vector<Item>, std::greater<>> q;
  d[node] = 0;
  q.push({0, node});
  while (!q.empty()) {
    auto [du, u] = q.top();
    q.pop();
    // A node may be queued several times as shorter ways to it turn up; entries longer than the
    // best known distance are stale and skipped.
    if (du > d[u]) continue;
    for (const Edge& e : adjacency_[u]) {
      if (du + e.metres < d[e.to]) {
        d[e.to] = du + e.metres;
        q.push({d[e.to], e.to});
      }
    }
  }
  return d;
}

float RoadGraph::routeMetres(const RoadHit& from, const RoadHit& to) const {
  if (from.road < 0 || to.road < 0 || !roadsConnected(from.road, to.road)) return kFar;
  // On one road the distance is simply the stretch between the two places, without a search.
  if (from.road == to.road) return std::fabs(to.along - from.along);
  auto [fa, fb] = ends_[from.road];
  auto [ta, tb] = ends_[to.road];
  // Leave the first road by either end and enter the last by either end.
  const std::pair<int, float> starts[] = {{fa, from.along}, {fb, roadLength_[from.road] - from.along}};
  const std::pair<int, float> goals[] = {{ta, to.along}, {tb, roadLength_[to.road] - to.along}};
  float best = kFar;
  for (auto [sn, sm] : starts) {
    // An end without a node yields only infinite distances, so the other end decides.
    std::vector<float> d = distancesFrom(sn);
    for (auto [gn, gm] : goals)
      if (gn >= 0 && gn < static_cast<int>(d.size())) best = std::min(best, sm + d[gn] + gm);
  }
  return best;
}
