/*
 * Formats the places and lengths used in problem messages, finds the road under a point, and
 * reports names in the levels that the town does not have.
 */
#include "game/content/ValidationHelpers.h"

#include <cstdio>

#include "game/content/Geometry2D.h"

std::string indexedPlace(const char* list, size_t i) {
  return std::string(list) + "[" + std::to_string(i) + "]";
}

std::string metresText(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  // "%.2f" leaves a point before the last two digits, so stripping stops there at the latest:
  // 10.00 becomes "10.", then "10", and the zero of the ten survives.
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

const Road* roadwayAt(const TownData& town, const gs::Vec2& p) {
  // Where roads overlap, the first in the town's list is returned, not the nearest.
  for (const Road& r : town.roads)
    if (nearestOnPolyline(p, r.points).distance < r.width() * 0.5f) return &r;
  return nullptr;
}

void checkNamedByLevels(const LevelsData& levels, std::vector<std::string> LevelExtras::*named,
                        const char* list, const std::set<std::string>& ids, const char* what,
                        const std::string& townFile, ValidationProblems& out) {
  for (size_t i = 0; i < levels.levels.size(); ++i) {
    const auto& names = levels.levels[i].extras.*named;
    for (size_t k = 0; k < names.size(); ++k)
      if (!ids.count(names[k]))
        out.add(levels.file, indexedPlace("levels", i) + ".extras." + list + "[" + std::to_string(k) + "]",
                std::string("no ") + what + " '" + names[k] + "' in " + townFile);
  }
}
