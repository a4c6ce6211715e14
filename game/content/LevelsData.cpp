/*
 * Turns the parsed levels document into LevelsData, one LevelData per list entry and in the order
 * of the file. readLevel takes the fields of one level, filling in defaults for those that may be
 * left out, and readLevels refuses unknown fields after all levels are read.
 */
#include "game/content/LevelsData.h"

namespace {

// Far more than a level's streets hold; a bigger number is a typo that would never finish loading.
constexpr int kMaxTrafficCars = 200;
constexpr int kMaxKitCars = 50;

LevelData readLevel(const ContentReader& r) {
  LevelData l;
  l.index = r.integer("index");
  l.name = r.str("name", "Level " + std::to_string(l.index));
  l.objective = r.str("objective", "");
  auto s = r.field("start");
  l.start = {s.vec3("pos"), s.num("heading")};
  l.firstBay = r.integer("firstBay");
  l.secondBay = r.integer("secondBay");
  l.levelsMin = r.num("levelsMin");
  // Without extras a level keeps the zeros and empty lists of LevelExtras.
  if (r.has("extras")) {
    auto e = r.field("extras");
    // Filled by position, so the values must follow the order of LevelExtras' fields; the two
    // empty braces are the id lists filled below.
    l.extras = {e.count("trafficCars", 0, 0, kMaxTrafficCars),
                e.count("kitCars", 0, 0, kMaxKitCars),
                e.num("routeMetres", 0),
                e.integer("checkpostsOnRoute", 0),
                e.integer("waterNearRoute", 0),
                {},
                {}};
    for (auto& id : e.optList("parkedCars")) l.extras.parkedCars.push_back(id.string());
    for (auto& id : e.optList("trafficRoutes")) l.extras.trafficRoutes.push_back(id.string());
  }
  return l;
}

}  // namespace

LevelsData readLevels(const gs::Value& doc, const std::string& file) {
  ContentReader r(doc, file);
  LevelsData d;
  d.file = file;
  for (auto& l : r.list("levels")) d.levels.push_back(readLevel(l));
  r.refuseUnknown();
  return d;
}

LevelsData loadLevelsFile(const std::string& path) {
  return readLevels(gs::parseJsonFile(path), contentDisplayName(path));
}
