// The walls, gates, fences and hedges that close the plots are solid, so none may stand where a bus must go:
// on a road's lanes, in the way into a bay, through a checkpost or to a fuel pump, or where a level puts the
// bus at its start.
#include <algorithm>

#include "game/content/ContentValidator.h"
#include "game/content/Geometry2D.h"
#include "game/content/ValidationHelpers.h"

namespace {

Rect2 groundRect(const Furniture& f) {
  gs::Vec3 size = furnitureSize(f);
  return rectCorners(f.pos, {size.x, size.z}, f.heading);
}

Rect2 groundRect(const Volume& v, float heading) {
  return rectCorners({v.pos.x, v.pos.z}, {v.size.x, v.size.z}, heading);
}

// Where a bus leaves its lane to do its work, and what a message calls it.
struct BusWay {
  std::string what;
  Rect2 rect;
};

std::vector<BusWay> busWays(const TownData& town) {
  std::vector<BusWay> ways;
  for (const BusStop& s : town.busStops)
    ways.push_back({"the way into bus stop '" + s.id + "'", groundRect(s.bay.approach, s.heading)});
  for (const FuelStation& f : town.fuelStations)
    ways.push_back({"the way to the pump of fuel station '" + f.id + "'", groundRect(f.pump, f.heading)});
  for (const Checkpost& c : town.checkposts)
    ways.push_back({"the way through checkpost '" + c.id + "'", groundRect(c.volume, c.heading)});
  return ways;
}

}  // namespace

void validatePlotEdges(const TownData& town, const LevelsData& levels, const BusesData& buses,
                       ValidationProblems& out) {
  const std::vector<BusWay> ways = busWays(town);
  // The biggest bus the garage has, on each level's start marker.
  gs::Vec2 bus{0, 0};
  for (const BusData& b : buses.buses) bus = glm::max(bus, gs::Vec2(b.width, b.length));
  std::vector<Rect2> starts;
  for (const LevelData& l : levels.levels)
    starts.push_back(rectCorners({l.start.pos.x, l.start.pos.z}, bus, l.start.heading));

  for (size_t i = 0; i < town.furniture.size(); ++i) {
    const Furniture& f = town.furniture[i];
    if (!closesPlot(f)) continue;
    const Rect2 rect = groundRect(f);
    const std::string place = indexedPlace("furniture", i);
    for (const Road& r : town.roads)
      if (rectPolylineDistance(rect, r.points) < r.width() * 0.5f)
        out.add(town.file, place, f.kind + " crosses the lanes of road '" + r.id + "'");
    for (const BusWay& w : ways)
      if (rectsOverlap(rect, w.rect))
        out.add(town.file, place, f.kind + " stands in " + w.what + ", where a bus would stop at it");
    for (size_t k = 0; k < starts.size(); ++k)
      if (rectsOverlap(rect, starts[k]))
        out.add(levels.file, indexedPlace("levels", k) + ".start",
                "the bus at the start marker stands in the " + f.kind + " " + place + " of " + town.file);
  }
}
