#pragma once
// The career levels (content/levels.json), in level order: level 1 is levels[0].
#include <string>
#include <vector>

#include "game/content/ContentReader.h"

struct LevelStart {
  gs::Vec3 pos;  // the start marker: where the bus stands
  float heading = 0;
};

struct LevelExtras {
  int trafficCars = 0;
  int kitCars = 0;
  // Written by the generator for designers; the game does not rely on them.
  float routeMetres = 0;
  int checkpostsOnRoute = 0;
  int waterNearRoute = 0;
  std::vector<std::string> parkedCars;  // ids of the town's parked cars this level shows
  // Ids of the town's traffic routes this level's route cars drive; none: the town's own routes
  // (those that no level names), as in free drive.
  std::vector<std::string> trafficRoutes;
};

struct LevelData {
  int index = 0;  // 1-based, equals position + 1
  std::string name, objective;
  LevelStart start;
  int firstBay = 0;     // index into TownData::busStops: passengers board here
  int secondBay = 0;    // and leave here
  float levelsMin = 5;  // minutes a full tank lasts
  LevelExtras extras;
};

struct LevelsData {
  std::string file;
  std::vector<LevelData> levels;
};

LevelsData readLevels(const gs::Value& doc, const std::string& file);
LevelsData loadLevelsFile(const std::string& path);
