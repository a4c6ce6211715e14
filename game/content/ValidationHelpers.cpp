#include "game/content/ValidationHelpers.h"

#include <cstdio>

#include "game/content/Geometry2D.h"

std::string indexedPlace(const char* list, size_t i) {
  return std::string(list) + "[" + std::to_string(i) + "]";
}

std::string metresText(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

const Road* roadwayAt(const TownData& town, const gs::Vec2& p) {
  for (const Road& r : town.roads)
    if (nearestOnPolyline(p, r.points).distance < r.width() * 0.5f) return &r;
  return nullptr;
}
