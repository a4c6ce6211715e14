#pragma once
// The town as data (content/town.json): roads and their graph, intersections with signal lamps,
// pavements, buildings, trees, street furniture, water with bridges, fuel stations, checkposts,
// rain zones, bus stops with bays and traffic routes. Metres, y up; a heading h in degrees means
// forward = (sin h, 0, cos h) and the right-hand side is heading h + 90. Positions given as
// [x, z] stand on the ground (y = 0).
#include <string>
#include <vector>

#include "game/content/ContentReader.h"

struct RoadNode {
  std::string id;
  gs::Vec2 pos;
};

struct RoadMarkings {
  std::string centre;  // "dashed", "solid" or "none"
  bool edges = true;
};

struct Road {
  std::string id, name;
  std::string from, to;          // node ids; points[0] is at `from`, points.back() at `to`
  std::vector<gs::Vec2> points;  // centreline polyline
  int lanes = 2;
  float laneWidth = 3.5f;
  float pavementWidth = 3.0f;  // each side, beyond the kerb
  float kerbHeight = 0.15f;
  RoadMarkings markings;
  float width() const { return lanes * laneWidth; }
  float length() const;
};

// One approach road of an intersection: the light group of its signal.
struct Approach {
  std::string road;
  float heading = 0;  // direction of travel into the intersection
  gs::Vec2 stopLine;  // centre of the incoming lane at the stop line
  gs::Vec3 lamp;      // signal head (the builder stacks red, yellow, green here)
};

// Approaches are in green order; their count is the signal type (3 or 4).
struct Intersection {
  std::string node;
  int signalChowkType = 3;
  float greenLightDelay = 15, YellowLightDelay = 3, RedLightDelay = 12;  // seconds
  std::vector<Approach> approaches;
};

struct Pavement {
  std::string id, kind;           // kinds: paradeGround, busPlatform, forecourt, plaza
  std::vector<gs::Vec2> polygon;  // convex
  float height = 0.05f;
};

struct Building {
  std::string id, kind;  // barracks, hangar, messHall, hq, house, shop, waterTower, armoury, ...
  gs::Vec2 pos, size;    // centre; size along local x (width) and z (depth)
  float height = 6, heading = 0;
  std::string colour;  // "#rrggbb"
};

struct Tree {
  std::string kind;
  gs::Vec2 pos;
  float height = 8;
};

struct Furniture {
  std::string kind;  // lamp, bench, sandbags, flag, fence, wall, gate, hedge, bollard, bin, sign
  gs::Vec2 pos;
  float heading = 0;
  float length = 0;  // fences, walls, gates and hedges: along the heading's right-hand side
  float height = 0;  // walls, gates and hedges; 0 takes the kind's own
};

// A piece of furniture's box: x across, y up (from the ground), z along its heading (the length
// of a wall), in metres; what a solid stand-in for it would be.
gs::Vec3 furnitureSize(const Furniture& f);
// Walls, hedges, fences and gates close a plot solid: a bus that drives into one stops there.
bool closesPlot(const Furniture& f);

// A box volume: centre, full size along local x, y, z, and heading about y.
struct Volume {
  gs::Vec3 pos, size;
  float heading = 0;
};

struct WaterBody {
  std::string id, kind, name;  // kind: river (points = centreline) or lake (points = outline)
  std::vector<gs::Vec2> points;
  float width = 0;  // rivers
  float surfaceY = -0.8f, bedY = -3;
  std::vector<Volume> volumes;  // trigger volumes tagged "water"
};

struct Bridge {
  std::string id, road, water;
  gs::Vec2 from, to;  // deck ends on the road's centreline
  float width = 10, deckY = 0, railHeight = 1.1f;
};

struct Footprint {
  gs::Vec2 pos, size;
  float height = 4;
};

struct FuelStation {
  std::string id, road;
  float heading = 0;
  Volume pump;  // trigger tagged "pumpparking", heading = station heading
  Footprint canopy, shop;
};

struct Soldier {
  std::string role;  // "salute": stands in a "checkpostarmy" volume; "armed": an "armedperson"
  gs::Vec3 pos;
  float heading = 0;
  gs::Vec3 volumeSize;  // salute volume (centred on the soldier, heading of the checkpost)
};

struct Checkpost {
  std::string id, road;
  float heading = 0;
  Volume volume;        // trigger tagged "checkpost"; its first child is the barrier
  gs::Vec3 barrierPos;  // hinge end of the arm
  float barrierHeading = 0, barrierLength = 7;
  Footprint booth;
  std::vector<gs::Vec2> sandbags;
  std::vector<Soldier> soldiers;
};

struct RainZone {
  std::string id;
  float intensity = 1;
  Volume volume;  // trigger tagged "rain"
};

// Corner sensors park1..park4 in order: front-left, front-right, rear-right, rear-left.
struct Bay {
  float length = 15, width = 4;
  gs::Vec2 cornerSize;            // each sensor's [width, length]
  std::vector<gs::Vec2> corners;  // sensor centres
  Volume approach;                // trigger tagged "checkdirection", heading = the stop's heading
};

struct BusStop {
  std::string id, name, road;
  gs::Vec2 pos;       // bay centre
  float heading = 0;  // the way a bus must enter
  Bay bay;
  gs::Vec2 waitingSpot;  // where the stop's passengers stand
  bool shelter = true;
  std::vector<int> passengerGroups;  // one group size per bus, in bus order
};

struct TrafficRoute {
  std::string id;
  std::vector<std::string> nodes;   // closed loop of road nodes
  std::vector<gs::Vec2> waypoints;  // in the right-hand lane
  float speedKmh = 40;
  int cars = 2;
};

// A damageable car parked in a lay-by beside a road; `volume` is its trigger (heading = the car's).
struct ParkedCar {
  std::string id, road;
  gs::Vec2 pos;
  float heading = 0;
  int health = 5;
  Volume volume;
};

struct MarchingSquad {
  std::string id;
  int soldiers = 6;
  std::vector<gs::Vec2> path;
};

struct TownData {
  std::string file;  // for messages, e.g. "content/town.json"
  std::string name;
  gs::Vec2 boundsMin, boundsMax;
  std::vector<RoadNode> nodes;
  std::vector<Road> roads;
  std::vector<Intersection> intersections;
  std::vector<Pavement> pavements;
  std::vector<Building> buildings;
  std::vector<Tree> trees;
  std::vector<Furniture> furniture;
  std::vector<WaterBody> water;
  std::vector<Bridge> bridges;
  std::vector<FuelStation> fuelStations;
  std::vector<Checkpost> checkposts;
  std::vector<RainZone> rainZones;
  std::vector<BusStop> busStops;
  std::vector<TrafficRoute> trafficRoutes;
  std::vector<MarchingSquad> marchingSquads;
  std::vector<ParkedCar> parkedCars;

  const RoadNode* node(const std::string& id) const;
  const Road* road(const std::string& id) const;
};

// Throws gs::ContentError naming the file and the field ("busStops[4].bay.width: expected a number").
TownData readTown(const gs::Value& doc, const std::string& file);
TownData loadTownFile(const std::string& path);
