// The parked cars' checks: each stands off the lanes (its trigger may reach over the kerb, its body
// may not), out of every bay, with health to lose and a trigger of some size; and every level names
// only parked cars the town has.
#include <set>

#include "game/content/ContentValidator.h"
#include "game/content/Geometry2D.h"
#include "game/content/ValidationHelpers.h"

namespace {

void checkCar(const TownData& town, size_t i, std::set<std::string>& ids, ValidationProblems& out) {
  const ParkedCar& c = town.parkedCars[i];
  std::string place = indexedPlace("parkedCars", i);
  auto add = [&](const std::string& where, const std::string& text) { out.add(town.file, where, text); };
  if (!ids.insert(c.id).second) add(place + ".id", "'" + c.id + "' is used twice");
  if (c.health < 1) add(place + ".health", "is " + std::to_string(c.health) + ", expected 1 or more entries");
  const gs::Vec3& v = c.volume.size;
  if (!(v.x > 0 && v.y > 0 && v.z > 0)) add(place + ".volume.size", "every side must be above 0 m");
  Rect2 body = rectCorners(c.pos, {kParkedCarWidth, kParkedCarLength}, c.heading);
  for (const Road& r : town.roads)
    if (rectPolylineDistance(body, r.points) < r.width() * 0.5f)
      add(place + ".pos", "the car stands on the lanes of road '" + r.id + "'; park it beside the road");
  for (const BusStop& s : town.busStops)
    if (rectsOverlap(body, rectCorners(s.pos, {s.bay.width, s.bay.length}, s.heading)))
      add(place + ".pos", "the car stands in the bay of bus stop '" + s.id + "'");
}

}  // namespace

void validateParkedCars(const TownData& town, ValidationProblems& out) {
  std::set<std::string> ids;
  for (size_t i = 0; i < town.parkedCars.size(); ++i) checkCar(town, i, ids, out);
}

void validateParkedCarLevels(const LevelsData& levels, const TownData& town, ValidationProblems& out) {
  std::set<std::string> ids;
  for (const ParkedCar& c : town.parkedCars) ids.insert(c.id);
  checkNamedByLevels(levels, &LevelExtras::parkedCars, "parkedCars", ids, "parked car", town.file, out);
}
