#pragma once
// Checks the town, the levels and the buses together and lists every problem, each naming its
// file and place ("content/levels.json: levels[3].firstBay: bus stop 40 is out of range (18 stops)").
#include <string>
#include <vector>

#include "game/content/BusesData.h"
#include "game/content/LevelsData.h"
#include "game/content/TownData.h"

// Number of career levels the level selection and the gameplay scene are laid out for.
inline constexpr int kCareerLevels = 15;
// Free room a bay leaves round the biggest bus, each side, metres.
inline constexpr float kBayMargin = 0.25f;
// The footprint a parked car is checked with, metres (width, length): the biggest car the town has.
inline constexpr float kParkedCarWidth = 2.0f, kParkedCarLength = 5.0f;

// Empty when the content is sound.
std::vector<std::string> validateContent(const TownData& town, const LevelsData& levels,
                                         const BusesData& buses);

// Internal pieces, also usable alone.
class ValidationProblems {
 public:
  void add(const std::string& file, const std::string& place, const std::string& text) {
    list.push_back(file + ": " + place + ": " + text);
  }
  std::vector<std::string> list;
};
void validateTown(const TownData& town, const BusesData& buses, ValidationProblems& out);
void validateTrafficRoutes(const TownData& town, ValidationProblems& out);
void validateTrafficRouteLevels(const LevelsData& levels, const TownData& town, ValidationProblems& out);
void validateParkedCars(const TownData& town, ValidationProblems& out);
void validateParkedCarLevels(const LevelsData& levels, const TownData& town, ValidationProblems& out);
void validateBusStops(const TownData& town, const BusesData& buses, ValidationProblems& out);
void validateBuses(const BusesData& buses, const TownData& town, ValidationProblems& out);
void validateLevels(const LevelsData& levels, const TownData& town, ValidationProblems& out);
void validatePlotEdges(const TownData& town, const LevelsData& levels, const BusesData& buses,
                       ValidationProblems& out);
