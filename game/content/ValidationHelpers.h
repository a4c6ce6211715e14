#pragma once
// Small pieces the content checks share: places in messages and where things stand on the roads.
#include <set>
#include <string>
#include <vector>

#include "game/content/ContentValidator.h"
#include "game/content/TownData.h"

// "busStops[3]"
std::string indexedPlace(const char* list, size_t i);
// 12.2 -> "12.2", 4.0 -> "4"
std::string metresText(float v);
// The road whose lanes p stands on (within half the road's width of its centreline), or nullptr.
const Road* roadwayAt(const TownData& town, const gs::Vec2& p);
// Every id a level names in its extras' `list` ("parkedCars") that is not one of `ids` (the town's
// `what`, "parked car"), named with its place.
void checkNamedByLevels(const LevelsData& levels, std::vector<std::string> LevelExtras::*named,
                        const char* list, const std::set<std::string>& ids, const char* what,
                        const std::string& townFile, ValidationProblems& out);
