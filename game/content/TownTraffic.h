#pragma once
// Where the chosen level's traffic starts: the route cars shared out over the routes the level
// drives (in the proportion of each route's "cars") and spread along each loop, clear of one
// another and of the bus's start marker.
#include <random>
#include <vector>

#include "game/content/LevelsData.h"
#include "game/content/TownData.h"

// Free drive's traffic: about the middle of the career's counts, so the whole town feels lived in
// for the half hour of the free clock without the queues of the busiest levels.
inline constexpr int kFreeRouteCars = 12;
inline constexpr int kFreeKitCars = 2;

struct TrafficCounts {
  int routeCars = 0, kitCars = 0;
};

struct CarPlacement {
  int route = 0;               // index into TownData::trafficRoutes
  std::vector<gs::Vec3> lane;  // the closed loop on the ground
  float speed = 0;             // m/s
  float distance = 0;          // metres along the loop where the car starts
};

// Indices into TownData::trafficRoutes. The town's own routes: those that no level names.
using RouteList = std::vector<size_t>;
RouteList townRoutes(const TownData& town, const LevelsData& levels);
// The routes `level` (1-based; 0 free drive) drives: the ones it names, else the town's own.
RouteList drivenRoutes(const TownData& town, const LevelsData& levels, int level);

// A route's waypoints on the ground, in driving order.
std::vector<gs::Vec3> routeLane(const TrafficRoute& route);
// Length of the closed loop through the points, and the point at a distance along it.
float loopLength(const std::vector<gs::Vec3>& loop);
gs::Vec3 loopPoint(const std::vector<gs::Vec3>& loop, float distance);
// Cars are kept this far apart (centre to centre) when they are placed, metres.
inline constexpr float kPlacementGap = 14;
// keepClear and busHeading: the bus's start marker. With a draw (the run's seed), every car but
// each route's first (in sight of the bus) starts up to half a spacing further on, so attempts
// differ; without one the spread is even. The cars drive `routes` (empty: every route).
std::vector<CarPlacement> placeRouteCars(const TownData& town, int count, const gs::Vec3& keepClear,
                                         float busHeading = 0, std::mt19937_64* draw = nullptr,
                                         const RouteList& routes = {});
// How many of `count` cars each of the town's routes gets when they drive `routes` (empty: every
// route); a route not in the list gets none.
std::vector<int> shareCars(const TownData& town, int count, const RouteList& routes = {});

// The kit cars' circuit: the opposite lane of the one of `candidates` whose other side the route
// cars, driving `driven`, use least, in its own driving order.
std::vector<gs::Vec3> kitCircuit(const TownData& town, const RouteList& candidates, const RouteList& driven);
std::vector<gs::Vec3> oppositeLane(const TownData& town, const TrafficRoute& route);
// Start distances along the circuit for `count` kit cars: spread out, away from junctions, the
// bus's start marker and (where the circuit leaves them) the streets the `driven` routes use. With a
// draw, each picks its spot anywhere in the middle of its stretch.
std::vector<float> placeKitCars(const TownData& town, const std::vector<gs::Vec3>& circuit, int count,
                                const gs::Vec3& keepClear, std::mt19937_64* draw = nullptr,
                                const RouteList& driven = {});
