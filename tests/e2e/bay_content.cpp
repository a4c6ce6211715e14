/*
 * Copies the content folder, then edits town.json and levels.json in the copy as JSON trees. The
 * first stop is moved before it is duplicated, so its twin shares the new position.
 */
#include "tests/e2e/bay_content.h"

#include <filesystem>

#include "platform/io/json.h"

namespace gs::e2e {
namespace {

Value& member(Value& v, const std::string& key) { return v[key]; }

// index selects the z coordinate: 1 in [x, z] points, 2 in [x, y, z] points.
void shiftZ(Value& point, int index, double dz) {
  Value& c = point.items()[index];
  c = Value(c.asNumber() + dz);
}

}  // namespace

std::string bayContent(const std::string& dir, double heading) {
  namespace fs = std::filesystem;
  std::string content = dir + "/content";
  // dir must exist already, and a copy left there by an earlier call makes this throw.
  fs::copy(GS_CONTENT_DIR, content, fs::copy_options::recursive);
  Value town = parseJsonFile(content + "/town.json");
  Value levels = parseJsonFile(content + "/levels.json");
  Value& stops = member(town, "busStops");
  Value& stop = stops.items()[0];
  // One metre towards the road, so the start marker in the bay counts as on the road.
  const double dz = 1.0;
  shiftZ(member(stop, "pos"), 1, dz);
  shiftZ(member(stop, "waitingSpot"), 1, dz);
  Value& bay = member(stop, "bay");
  for (Value& c : member(bay, "corners").items()) shiftZ(c, 1, dz);
  shiftZ(member(member(bay, "approach"), "pos"), 2, dz);
  Value twin = stop;
  twin["id"] = Value("stop01-twin");
  stops.push(twin);
  Value& level = member(levels, "levels").items()[0];
  Value start = Value::object();
  const Value& at = member(stop, "pos");
  start["pos"] = Value::array({at.items()[0], Value(0.5), at.items()[1]});
  start["heading"] = Value(heading);
  level["start"] = start;
  // The twin was pushed last, so its index is the size minus one.
  level["secondBay"] = Value(static_cast<int>(stops.items().size()) - 1);
  writeJsonFile(content + "/town.json", town);
  writeJsonFile(content + "/levels.json", levels);
  return content;
}

}  // namespace gs::e2e
