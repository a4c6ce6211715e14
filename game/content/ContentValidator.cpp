/*
 * Cross-checks the loaded town, levels and buses and gathers the problems as texts instead of
 * stopping at the first. validateContent() passes one problem list through all the validators and
 * returns it, empty when nothing was reported. Buses are checked for their parts, their physical
 * figures and enough seats for the town's passenger groups. Levels are checked against a road
 * graph built from the town: the start, the two bays, the way between them and the fuel for it.
 * Within a level, a problem that would make the later steps meaningless skips the rest of that
 * level.
 */
#include "game/content/ContentValidator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "game/content/RoadGraph.h"
#include "game/content/ValidationHelpers.h"

namespace {

// Rounds to the nearest whole number, halves away from zero: 12.5 gives "13".
std::string whole(float v) { return std::to_string(static_cast<int>(std::lround(v))); }
std::string tenths(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

// A bus that must be able to meet every bay: the pieces the gameplay scene takes by name.
void busParts(const BusData& b, const std::string& place, const std::string& file, ValidationProblems& out) {
  // Each place passed in starts with its own dot, as it is appended directly to one such as
  // "buses[0]".
  auto add = [&](const std::string& where, const std::string& text) { out.add(file, place + where, text); };
  if (b.campos.empty())
    add(".campos", "bus '" + b.id + "' has no \"campos\" camera views");
  else if (b.campos.size() < 5)
    add(".campos", "has " + std::to_string(b.campos.size()) +
                       " camera views, needs at least 5 (chase, cockpit, door, ..., turning)");
  // insert() reports whether the name was new, so the second of two equal names is the one
  // reported. For "chase", "", "chase" that gives entries 1 and 2; the empty name is caught before
  // it reaches the set.
  std::set<std::string> names;
  for (size_t i = 0; i < b.campos.size(); ++i)
    if (b.campos[i].name.empty() || !names.insert(b.campos[i].name).second)
      add(".campos[" + std::to_string(i) + "].name", "camera views need distinct names");
  if (b.doors.empty()) add(".doors", "bus '" + b.id + "' has no doors");
  for (size_t i = 0; i < b.doors.size(); ++i)
    if (b.doors[i].openParam.empty() || b.doors[i].closeParam.empty())
      add(".doors[" + std::to_string(i) + "].animation", "a door needs its open and close animation");
  // These tests are independent, so a bus lacking several parts gets a message for each.
  if (b.signalsLeft.empty() || b.signalsRight.empty())
    add(".carsignals", "needs left and right signal lamps");
  if (b.backlights.empty()) add(".backlights", "needs brake lamps");
  if (!b.hasAudio) add(".audio", "bus '" + b.id + "' has no \"Audio\" sounds");
  if (!b.hasDriver) add(".driver", "bus '" + b.id + "' has no seated driver");
  if (!b.hasSteeringWheel) add(".steeringWheel", "bus '" + b.id + "' has no cab steering wheel");
}

// Force over mass is the deceleration at full pedal, so a bus of 8000 kg needs a brakeForce of
// 44000 to 60000 N. Both limits are allowed. The message below spells them out by hand and must
// change with them.
constexpr float kMinBrakeDecel = 5.5f, kMaxBrakeDecel = 7.5f;  // m/s²

void busPhysics(const BusData& b, const std::string& place, const std::string& file,
                ValidationProblems& out) {
  auto add = [&](const std::string& where, const std::string& text) { out.add(file, place + where, text); };
  // Each name is the field's path in buses.json, so the message points at the member to edit. A
  // new figure that must be above zero needs only a row here.
  const std::pair<const char*, float> positive[] = {{".length", b.length},
                                                    {".width", b.width},
                                                    {".height", b.height},
                                                    {".mass", b.mass},
                                                    {".engineForce", b.engineForce},
                                                    {".brakeForce", b.brakeForce},
                                                    {".maxSpeedKmh", b.maxSpeedKmh},
                                                    {".wheelbase", b.wheelbase},
                                                    {".camDistance", b.camDistance},
                                                    {".wheelRadius", b.wheelRadius},
                                                    {".track", b.track}};
  for (auto [name, v] : positive)
    if (v <= 0) add(name, "must be positive");
  // Equal lengths are refused too, as the axles would then stand at the very ends of the bus.
  if (b.wheelbase >= b.length) add(".wheelbase", "wheelbase must be shorter than the bus");
  // Zero is refused, since such a bus could not steer; 60 itself passes.
  if (b.steerMaxDeg <= 0 || b.steerMaxDeg > 60) add(".steerMaxDeg", "expected 0..60 degrees");
  // A full foot brake between a laden coach's and a minibus's.
  if (b.mass > 0 && (b.brakeForce / b.mass < kMinBrakeDecel || b.brakeForce / b.mass > kMaxBrakeDecel))
    add(".brakeForce", "brakeForce / mass gives " + tenths(b.brakeForce / b.mass) +
                           " m/s² at full pedal; expected 5.5..7.5");
  if (b.rollInfluence < 0 || b.rollInfluence > 1) add(".rollInfluence", "expected 0..1");
  // Both ends are excluded: neither on the ground nor at the roof.
  if (b.centreOfMassHeight <= 0 || b.centreOfMassHeight >= b.height)
    add(".centreOfMassHeight", "must lie inside the bus's height");
  // Unlike the figures above, a bar may be zero, so these have their own range test.
  const std::pair<const char*, float> bars[] = {{".garage.speed", b.garage.speed},
                                                {".garage.handling", b.garage.handling},
                                                {".garage.braking", b.garage.braking},
                                                {".garage.capacity", b.garage.capacity}};
  for (auto [name, v] : bars)
    if (v < 0 || v > 1) add(name, "a garage bar runs from 0 to 1");
}

}  // namespace

// The bus's index i also picks its passenger group at every stop, so the order of the garage
// matters here as much as the ids.
void validateBuses(const BusesData& buses, const TownData& town, ValidationProblems& out) {
  if (buses.buses.empty()) out.add(buses.file, "buses", "the garage needs at least one bus");
  std::set<std::string> ids;
  for (size_t i = 0; i < buses.buses.size(); ++i) {
    const BusData& b = buses.buses[i];
    std::string place = indexedPlace("buses", i);
    // The first bus keeps the id and each later one with the same id is reported, though its other
    // checks still run.
    if (!ids.insert(b.id).second) out.add(buses.file, place + ".id", "duplicate id '" + b.id + "'");
    busParts(b, place, buses.file, out);
    busPhysics(b, place, buses.file, out);
    int largest = 0;
    // A stop with too few groups is passed over here, as its own check reports the wrong count.
    for (auto& s : town.busStops)
      if (i < s.passengerGroups.size()) largest = std::max(largest, s.passengerGroups[i]);
    // At least 3 seats are needed even when no stop has a group for this bus, matching the
    // smallest group allowed. With a largest group of 12, a bus with 10 seats is reported.
    if (static_cast<int>(b.seats.size()) < std::max(largest, 3))
      out.add(buses.file, place + ".seats",
              "has " + std::to_string(b.seats.size()) + " seats, the largest passenger group for it is " +
                  std::to_string(largest));
  }
}

// A wrong number of levels is reported, but those present are still checked.
void validateLevels(const LevelsData& levels, const TownData& town, ValidationProblems& out) {
  auto add = [&](const std::string& place, const std::string& text) { out.add(levels.file, place, text); };
  if (static_cast<int>(levels.levels.size()) != kCareerLevels)
    add("levels", "has " + std::to_string(levels.levels.size()) + " levels, the career has " +
                      std::to_string(kCareerLevels));
  // Built once from the town and used for all the levels.
  RoadGraph graph(town);
  const int stops = static_cast<int>(town.busStops.size());
  for (size_t i = 0; i < levels.levels.size(); ++i) {
    const LevelData& l = levels.levels[i];
    std::string place = indexedPlace("levels", i);
    // Levels count from 1 and the array from 0, so levels[0] must have index 1.
    if (l.index != static_cast<int>(i) + 1)
      add(place + ".index", "is " + std::to_string(l.index) + ", expected " + std::to_string(i + 1));
    if (l.levelsMin <= 0) add(place + ".levelsMin", "a full tank must last longer than 0 minutes");
    bool inRange = true;
    // Both bays are tested before the level is given up, so two bad numbers give two messages.
    // Bays count from 0: with 12 stops, 11 is the last valid one.
    for (auto [name, bay] : {std::pair{".firstBay", l.firstBay}, std::pair{".secondBay", l.secondBay}}) {
      if (bay < 0 || bay >= stops) {
        add(place + name,
            "bus stop " + std::to_string(bay) + " is out of range (" + std::to_string(stops) + " bus stops)");
        inRange = false;
      }
    }
    // Both numbers index town.busStops below, so a bad one must not get past this point.
    if (!inRange) continue;
    // Does not end the level's checks: the route from the start can still be measured.
    if (l.firstBay == l.secondBay) add(place + ".secondBay", "the second bay must differ from the first");
    RoadGraph::RoadHit start = graph.nearestRoad({l.start.pos.x, l.start.pos.z});
    // A negative road means none was found and must be tested first, before it is used as an
    // index. The marker may stand 1.5 m beyond the road's edge: on a road 8 m wide, up to 5.5 m
    // from the centre line.
    if (start.road < 0 || start.distance > town.roads[start.road].width() * 0.5f + 1.5f) {
      add(place + ".start", "start marker is not on a road");
      continue;
    }
    const BusStop& first = town.busStops[l.firstBay];
    const BusStop& second = town.busStops[l.secondBay];
    // Each bay is placed on the road its stop names, not on the nearest one, which could be
    // another road near a crossing.
    RoadGraph::RoadHit a = graph.onRoad(first.road, first.pos), b = graph.onRoad(second.road, second.pos);
    // Connection is tested leg by leg, start to first bay and then first to second, before any
    // distance is measured, so the lengths added below belong to legs that can be driven.
    if (!graph.roadsConnected(start.road, a.road)) {
      add(place + ".firstBay", "bay '" + first.id + "' cannot be reached by road from the start marker");
      continue;
    }
    if (!graph.roadsConnected(a.road, b.road)) {
      add(place + ".secondBay",
          "bay '" + second.id + "' cannot be reached by road from bay '" + first.id + "'");
      continue;
    }
    // The fuel must at least cover the route at a brisk 50 km/h plus a minute for each stop.
    float route = graph.routeMetres(start, a) + graph.routeMetres(a, b);
    // 50 / 3.6 is the speed in metres a second, and the 2 is a minute for each of the two bays. A
    // route of 5000 m takes 360 s, or 6 minutes, so the tank must last 8.
    float needMin = route / (50.0f / 3.6f) / 60.0f + 2.0f;
    // The need is rounded up in the message so that the number shown is enough: 8.3 is given as 9.
    if (l.levelsMin < needMin)
      add(place + ".levelsMin", "a full tank of " + whole(l.levelsMin) + " min cannot cover the " +
                                    whole(route) + " m route (needs " + whole(std::ceil(needMin)) + ")");
  }
}

// The calls' order is the order of the messages, town first. Each validator runs whatever the
// earlier ones found, so it must cope with data they have already reported as bad.
std::vector<std::string> validateContent(const TownData& town, const LevelsData& levels,
                                         const BusesData& buses) {
  ValidationProblems out;
  validateTown(town, buses, out);
  validateBuses(buses, town, out);
  validateLevels(levels, town, out);
  validateParkedCarLevels(levels, town, out);
  validateTrafficRouteLevels(levels, town, out);
  validatePlotEdges(town, levels, buses, out);
  return out.list;
}
