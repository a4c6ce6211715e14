#pragma once
// The three content files loaded together; the game starts only on content that validates.
#include <string>

#include "game/content/ContentValidator.h"
#include "platform/core/paths.h"

struct GameContent {
  TownData town;
  LevelsData levels;
  BusesData buses;
};

// Reads town.json, levels.json and buses.json from `dir`; throws gs::ContentError on the first
// unreadable file or malformed field.
GameContent loadContent(const std::string& dir = gs::contentDir());
// As loadContent, then throws gs::ContentError listing every validation problem, one per line.
GameContent loadValidContent(const std::string& dir = gs::contentDir());
