#pragma once
// The road graph of the town: intersections and road ends as nodes, roads as edges. Answers
// "which road is this point on" and "can a bus drive from here to there, and how far is it".
#include <string>
#include <vector>

#include "game/content/TownData.h"

class RoadGraph {
 public:
  explicit RoadGraph(const TownData& town);

  struct RoadHit {
    int road = -1;
    float distance = 1e30f;  // from the centreline, metres
    float along = 0;         // metres from the road's first point
    float heading = 0;       // of the road (from -> to) at that place
  };
  RoadHit nearestRoad(const gs::Vec2& p) const;
  // The place on the named road nearest to p; the nearest road of all if the name is unknown.
  RoadHit onRoad(const std::string& roadId, const gs::Vec2& p) const;

  int nodeIndex(const std::string& id) const;  // -1 if unknown
  int degree(int node) const { return static_cast<int>(adjacency_[node].size()); }
  int nodeCount() const { return static_cast<int>(adjacency_.size()); }
  // Both ends of road r as node indices (-1 where the road names an unknown node).
  std::pair<int, int> ends(int road) const { return ends_[road]; }
  // Network component of a node; roads in the same component reach each other.
  int component(int node) const { return node < 0 ? -1 : component_[node]; }
  bool roadsConnected(int roadA, int roadB) const;
  // Shortest driving distance in metres between two places on roads (ignores lanes and turns).
  float routeMetres(const RoadHit& from, const RoadHit& to) const;

 private:
  struct Edge {
    int to;
    float metres;
  };
  std::vector<float> distancesFrom(int node) const;

  const TownData& town_;
  std::vector<std::vector<Edge>> adjacency_;
  std::vector<std::pair<int, int>> ends_;
  std::vector<float> roadLength_;
  std::vector<int> component_;
};
