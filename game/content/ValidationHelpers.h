#pragma once
// Small pieces the content checks share: places in messages and where things stand on the roads.
#include <string>

#include "game/content/TownData.h"

// "busStops[3]"
std::string indexedPlace(const char* list, size_t i);
// 12.2 -> "12.2", 4.0 -> "4"
std::string metresText(float v);
// The road whose lanes p stands on (within half the road's width of its centreline), or nullptr.
const Road* roadwayAt(const TownData& town, const gs::Vec2& p);
