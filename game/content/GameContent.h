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
// The same, but content whose bytes this build has already found valid skips the validation: a
// clean check leaves a record in cacheDir keyed by a hash of the three files and the executable
// (content-checked-HASH.txt); a record that is missing, another build's, or damaged (not a plain
// file, too big, not the text it should be) means the content is validated again. An empty
// cacheDir always validates. With writeRecord false the record is only read (a check that runs
// before the run may write anything leaves the folder as it is).
GameContent loadValidContent(const std::string& dir, const std::string& cacheDir, bool writeRecord = true);
// How many times this process has validated content (for tests of the record above).
int contentValidations();
