#include "game/content/GameContent.h"

GameContent loadContent(const std::string& dir) {
  GameContent c;
  c.town = loadTownFile(dir + "/town.json");
  c.levels = loadLevelsFile(dir + "/levels.json");
  c.buses = loadBusesFile(dir + "/buses.json");
  return c;
}

GameContent loadValidContent(const std::string& dir) {
  GameContent c = loadContent(dir);
  std::vector<std::string> problems = validateContent(c.town, c.levels, c.buses);
  if (problems.empty()) return c;
  std::string text = "invalid content (" + std::to_string(problems.size()) + " problems):";
  for (auto& p : problems) text += "\n  " + p;
  throw gs::ContentError(text);
}
