#include "game/content/LevelsData.h"

namespace {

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
  if (r.has("extras")) {
    auto e = r.field("extras");
    l.extras = {e.integer("trafficCars", 0),       e.integer("kitCars", 0),        e.num("routeMetres", 0),
                e.integer("checkpostsOnRoute", 0), e.integer("waterNearRoute", 0), {}};
    for (auto& id : e.optList("parkedCars")) l.extras.parkedCars.push_back(id.string());
  }
  return l;
}

}  // namespace

LevelsData readLevels(const gs::Value& doc, const std::string& file) {
  ContentReader r(doc, file);
  LevelsData d;
  d.file = file;
  for (auto& l : r.list("levels")) d.levels.push_back(readLevel(l));
  return d;
}

LevelsData loadLevelsFile(const std::string& path) {
  return readLevels(gs::parseJsonFile(path), contentDisplayName(path));
}
