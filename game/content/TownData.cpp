/*
 * Reads the town document into TownData, section by section, through small readers that each build
 * one kind of item. Nested volumes take their owner's heading unless they give one, so the owner's
 * heading is read first. The readers check little beyond the form of the fields; how the parts fit
 * together is left to the validators, which find items by their place in these lists. The lookups
 * and furnitureSize serve the code that later works with the loaded town.
 */
#include "game/content/TownData.h"

#include <algorithm>
#include <cmath>

namespace {

// The given heading is the fallback for a volume that has none of its own: a checkpost at 90 with
// a volume without heading gets a volume at 90.
Volume readVolume(const ContentReader& r, float heading) {
  return {r.vec3("pos"), r.vec3("size"), r.num("heading", heading)};
}

Footprint readFootprint(const ContentReader& r) {
  return {r.vec2("pos"), r.vec2("size"), r.num("height", 4)};
}

Road readRoad(const ContentReader& r) {
  Road road;
  road.id = r.str("id");
  // A road without a name shows its id, so the id has to be read before this line.
  road.name = r.str("name", road.id);
  road.from = r.str("from");
  road.to = r.str("to");
  road.points = r.points("points");
  // Refused here because a single point has no direction or length, and the polyline functions
  // walk pairs of points and would find no segment at all. The failure is raised on the points
  // field so that the message names that place.
  if (road.points.size() < 2) r.field("points").fail("a road needs at least 2 points");
  road.lanes = r.integer("lanes");
  road.laneWidth = r.num("laneWidth");
  road.pavementWidth = r.num("pavementWidth", 3);
  road.kerbHeight = r.num("kerbHeight", 0.15f);
  if (r.has("markings")) {
    auto m = r.field("markings");
    // A road without markings keeps the defaults of its type; one with an empty markings object
    // gets a dashed centre and edge lines.
    road.markings = {m.str("centre", "dashed"), m.flag("edges", true)};
  }
  return road;
}

Intersection readIntersection(const ContentReader& r) {
  Intersection in;
  in.node = r.str("node");
  in.signalChowkType = r.integer("signalChowkType");
  in.greenLightDelay = r.num("greenLightDelay");
  in.YellowLightDelay = r.num("YellowLightDelay");
  in.RedLightDelay = r.num("RedLightDelay");
  for (auto& a : r.list("approaches"))
    in.approaches.push_back({a.str("road"), a.num("heading"), a.vec2("stopLine"), a.vec3("lamp")});
  return in;
}

WaterBody readWater(const ContentReader& r) {
  WaterBody w;
  w.id = r.str("id");
  w.kind = r.str("kind");
  w.name = r.str("name", w.id);
  w.points = r.points("points");
  w.width = r.num("width", 0);
  w.surfaceY = r.num("surfaceY");
  w.bedY = r.num("bedY");
  // Water has no heading of its own, so its volumes fall back to 0.
  for (auto& v : r.list("volumes")) w.volumes.push_back(readVolume(v, 0));
  return w;
}

Checkpost readCheckpost(const ContentReader& r) {
  Checkpost c;
  c.id = r.str("id");
  c.road = r.str("road");
  c.heading = r.num("heading");
  // Must follow the line that reads the heading, which the volume uses when it has none. The
  // barrier below is different: it gives its own heading, as it need not lie along the
  // checkpost's.
  c.volume = readVolume(r.field("volume"), c.heading);
  auto b = r.field("barrier");
  c.barrierPos = b.vec3("pos");
  c.barrierHeading = b.num("heading");
  c.barrierLength = b.num("length");
  c.booth = readFootprint(r.field("booth"));
  if (r.has("sandbags")) c.sandbags = r.points("sandbags");
  for (auto& s : r.list("soldiers")) {
    Soldier soldier{s.str("role"), s.vec3("pos"), s.num("heading"), {}};
    // Only the size is taken from a soldier's volume; without one the size stays as the empty
    // braces left it.
    if (s.has("volume")) soldier.volumeSize = s.field("volume").vec3("size");
    c.soldiers.push_back(soldier);
  }
  return c;
}

BusStop readBusStop(const ContentReader& r) {
  BusStop s;
  s.id = r.str("id");
  s.name = r.str("name", s.id);
  s.road = r.str("road");
  s.pos = r.vec2("pos");
  s.heading = r.num("heading");
  auto b = r.field("bay");
  s.bay.length = b.num("length");
  s.bay.width = b.num("width");
  s.bay.cornerSize = b.vec2("cornerSize");
  s.bay.corners = b.points("corners");
  // The approach falls back to the stop's heading, so it lines up with the bay. PlotEdgeValidator
  // turns the approach by the stop's heading, not by the one stored in this volume.
  s.bay.approach = readVolume(b.field("approach"), s.heading);
  s.waitingSpot = r.vec2("waitingSpot");
  s.shelter = r.flag("shelter", true);
  for (auto& g : r.list("passengerGroups")) s.passengerGroups.push_back(g.integer());
  return s;
}

FuelStation readFuel(const ContentReader& r) {
  FuelStation f;
  f.id = r.str("id");
  f.road = r.str("road");
  f.heading = r.num("heading");
  f.pump = readVolume(r.field("pump"), f.heading);
  f.canopy = readFootprint(r.field("canopy"));
  f.shop = readFootprint(r.field("shop"));
  return f;
}

// Keeps the order of the file, so an item's place in the vector is its place in the list. Levels
// name their bays by such an index into busStops, and messages such as "furniture[3]" count the
// same way; sorting or dropping items here would break both.
template <typename T, typename F>
std::vector<T> readAll(const ContentReader& r, const std::string& key, F read) {
  std::vector<T> out;
  for (auto& item : r.list(key)) out.push_back(read(item));
  return out;
}

}  // namespace

// Adds up the straight pieces: (0,0), (3,4), (3,10) gives 5 + 6 = 11. Fewer than two points give
// 0. RoadGraph uses this as the weight of an edge and subtracts places along the road from it, so
// it must measure the same polyline as nearestOnPolyline.
float Road::length() const {
  float len = 0;
  for (size_t i = 1; i < points.size(); ++i) len += glm::distance(points[i - 1], points[i]);
  return len;
}

// Returns a pointer into the vector, valid only until nodes changes, or null for an unknown id.
// With a repeated id the first one wins.
const RoadNode* TownData::node(const std::string& id) const {
  for (auto& n : nodes)
    if (n.id == id) return &n;
  return nullptr;
}

// Works as node() does: the pointer goes stale when roads changes, and null means no road has this
// id.
const Road* TownData::road(const std::string& id) const {
  for (auto& r : roads)
    if (r.id == id) return &r;
  return nullptr;
}

// Fills the sections in turn from one reader and stops at the first field that fails, since the
// failure leaves the function. The file name is kept in the result because the validators put it
// in front of their messages.
TownData readTown(const gs::Value& doc, const std::string& file) {
  ContentReader r(doc, file);
  TownData t;
  t.file = file;
  t.name = r.str("name", "town");
  // Written for designers (the units, the ground's height the town is laid on); the game reads
  // neither, but they are fields of the file, not typos.
  r.has("units");
  r.has("groundY");
  auto bounds = r.field("bounds");
  t.boundsMin = bounds.vec2("min");
  t.boundsMax = bounds.vec2("max");
  // The braces in these small readers fill the structs by position, and the calls inside run from
  // left to right. Changing the order of a struct's fields therefore means changing its reader
  // too.
  t.nodes = readAll<RoadNode>(r, "nodes", [](const ContentReader& n) {
    return RoadNode{n.str("id"), n.vec2("pos")};
  });
  t.roads = readAll<Road>(r, "roads", readRoad);
  t.intersections = readAll<Intersection>(r, "intersections", readIntersection);
  t.pavements = readAll<Pavement>(r, "pavements", [](const ContentReader& p) {
    return Pavement{p.str("id"), p.str("kind"), p.points("polygon"), p.num("height", 0.05f)};
  });
  t.buildings = readAll<Building>(r, "buildings", [](const ContentReader& b) {
    return Building{b.str("id"),
                    b.str("kind"),
                    b.vec2("pos"),
                    b.vec2("size"),
                    b.num("height"),
                    b.num("heading", 0),
                    b.str("colour", "#a0a0a0")};
  });
  t.trees = readAll<Tree>(r, "trees", [](const ContentReader& x) {
    return Tree{x.str("kind", "oak"), x.vec2("pos"), x.num("height", 8)};
  });
  t.furniture = readAll<Furniture>(r, "furniture", [](const ContentReader& f) {
    // A length or height of 0 means none was given; furnitureSize then falls back to the kind's
    // own measures.
    return Furniture{f.str("kind"), f.vec2("pos"), f.num("heading", 0), f.num("length", 0),
                     f.num("height", 0)};
  });
  t.water = readAll<WaterBody>(r, "water", readWater);
  t.bridges = readAll<Bridge>(r, "bridges", [](const ContentReader& b) {
    return Bridge{b.str("id"),  b.str("road"),  b.str("water"),    b.vec2("from"),
                  b.vec2("to"), b.num("width"), b.num("deckY", 0), b.num("railHeight", 1.1f)};
  });
  t.fuelStations = readAll<FuelStation>(r, "fuelStations", readFuel);
  t.checkposts = readAll<Checkpost>(r, "checkposts", readCheckpost);
  t.rainZones = readAll<RainZone>(r, "rainZones", [](const ContentReader& z) {
    return RainZone{z.str("id"), z.num("intensity", 1), readVolume(z.field("volume"), 0)};
  });
  t.busStops = readAll<BusStop>(r, "busStops", readBusStop);
  for (auto& tr : r.optList("trafficRoutes")) {
    // A speed that is not a number is left to the validator, which names it with the others.
    bool numeric = !tr.has("speedKmh") || tr.field("speedKmh").value().isNumber();
    // A missing speed gives 40, while one that is not a number gives NaN. Every ordered comparison
    // with NaN is false, so a test like "speed <= 0" lets it through where "!(speed > 0)" catches
    // it.
    float speed = numeric ? tr.num("speedKmh", 40) : std::nanf("");
    // The node ids are left empty here and filled from the list below, before the route is copied
    // into the town.
    TrafficRoute route{tr.str("id"), {}, tr.points("waypoints"), speed, tr.count("cars", 2, 0, 200)};
    for (auto& n : tr.list("nodes")) route.nodes.push_back(n.string());
    t.trafficRoutes.push_back(route);
  }
  for (auto& p : r.optList("parkedCars")) {
    // Read ahead of the braces because it is used twice: as the car's heading and as the fallback
    // for its volume.
    float heading = p.num("heading");
    t.parkedCars.push_back({p.str("id"), p.str("road", ""), p.vec2("pos"), heading, p.integer("health", 5),
                            readVolume(p.field("volume"), heading)});
  }
  for (auto& m : r.optList("marchingSquads"))
    t.marchingSquads.push_back({m.str("id"), m.count("soldiers", 6, 0, 50), m.points("path")});
  // Comes last, once every section has been asked for; run earlier, it would meet fields that had
  // not been read yet.
  r.refuseUnknown();
  return t;
}

TownData loadTownFile(const std::string& path) {
  return readTown(gs::parseJsonFile(path), contentDisplayName(path));
}

// Gives width, height and length in metres for a piece of furniture, from a table by kind with the
// piece's own values laid over it. PlotEdgeValidator takes x and z of the result as the footprint,
// so a change in the table also changes which walls and hedges are reported.
gs::Vec3 furnitureSize(const Furniture& f) {
  struct Kind {
    const char* name;
    gs::Vec3 size;  // length 0: the furniture's own length
  };
  static const Kind kinds[] = {
      {"lamp", {0.3f, 6.2f, 0.3f}}, {"bench", {0.6f, 0.9f, 1.8f}}, {"sandbags", {0.8f, 0.95f, 2.4f}},
      {"flag", {0.2f, 9, 0.2f}},    {"fence", {0.15f, 1.8f, 0}},   {"wall", {0.35f, 1.4f, 0}},
      {"gate", {0.45f, 1.6f, 0}},   {"hedge", {0.9f, 1.3f, 0}},    {"bollard", {0.25f, 0.9f, 0.25f}},
      {"bin", {0.5f, 1.0f, 0.5f}},  {"sign", {0.6f, 2.6f, 0.15f}},
  };
  for (const Kind& k : kinds) {
    if (f.kind != k.name) continue;
    gs::Vec3 s = k.size;
    // Only kinds with length 0 in the table take the piece's own length, and at least 0.5 m of it:
    // a wall of length 12 is 12 m long, one without a length 0.5 m, while a bench of length 3
    // stays 1.8 m. The minimum keeps the footprint from having a side of 0, which rectsOverlap
    // would never report.
    if (s.z == 0) s.z = std::max(f.length, 0.5f);
    // A height above 0 replaces the table's for every listed kind: a wall is 1.4 m high by default
    // and 2 m with height 2.
    if (f.height > 0) s.y = f.height;
    return s;
  }
  // An unlisted kind gets a small block, and its own length and height are not used.
  return {0.5f, 1, 0.5f};
}

bool closesPlot(const Furniture& f) { return f.kind == "wall" || f.kind == "hedge"; }
