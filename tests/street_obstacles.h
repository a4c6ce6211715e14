#pragma once
// Things for a bus to run into, placed by its pose with the town's own builders: a tree just off
// its line, a wall or a hedge across it, the kerb of a road beside it, and a route car on a loop
// ahead of it.
#include <cmath>
#include <string>

#include "game/content/TownData.h"
#include "game/world/TownBuilderColliders.h"
#include "game/world/TownBuilderParts.h"
#include "platform/movers/route_mover.h"
#include "platform/scene/engine.h"

namespace gs::test {

// A point `ahead` metres in front of the bus and `right` metres to its right, on the ground (by
// its heading alone, however it leans).
inline Vec2 besideBus(const SceneObject& bus, float ahead, float right) {
  Vec2 f = glm::normalize(Vec2(bus.forward().x, bus.forward().z)), r(f.y, -f.x);
  return Vec2(bus.position().x, bus.position().z) + f * ahead + r * right;
}

// An oak `right` metres right of the bus's line, `ahead` metres on.
inline void treeAhead(Engine& engine, const SceneObject& bus, float ahead, float right = 0.8f) {
  TownData town;
  town.trees.push_back({"oak", besideBus(bus, ahead, right), 9});
  townbuild::buildStreetColliders(engine, town);
}

// A plot's edge (content furniture of `kind`: "wall", "gate", "fence" or "hedge") 12 m long across the bus's
// line, `ahead` metres on.
inline void plotEdgeAcross(Engine& engine, const SceneObject& bus, float ahead, const std::string& kind) {
  TownData town;
  Furniture f;
  f.kind = kind;
  f.pos = besideBus(bus, ahead, 0);
  f.heading = glm::degrees(std::atan2(bus.forward().x, bus.forward().z)) + 90;
  f.length = 12;
  town.furniture.push_back(f);
  townbuild::buildStreetColliders(engine, town);
}

// A road along the bus's line whose near kerb runs about a metre right of the bus's side.
inline void kerbOnTheRight(Engine& engine, const SceneObject& bus) {
  TownData town;
  Road r;
  r.points = {besideBus(bus, -300, 5.9f), besideBus(bus, 300, 5.9f)};
  town.roads.push_back(r);
  townbuild::buildStreetColliders(engine, town);
}

// A route car `ahead` metres in front of the bus, `right` metres off its line, driving a long loop
// on along the bus's heading at speedKmh.
inline RouteMover* routeCarAhead(Engine& engine, const SceneObject& bus, float ahead, float speedKmh,
                                 float right = 0.8f) {
  TownData town;
  TrafficRoute r;
  r.id = "ahead";
  r.waypoints = {besideBus(bus, ahead, right), besideBus(bus, ahead + 1500, right),
                 besideBus(bus, ahead + 1500, right + 40), besideBus(bus, ahead, right + 40)};
  r.speedKmh = speedKmh;
  town.trafficRoutes.push_back(r);
  townbuild::buildRouteCars(engine, engine.createObject("RouteCarsAhead"), town, 1, {Vec3(1e6f), 0});
  auto* mover = engine.findObjectsOfType<RouteMover>().back();
  mover->startDistance = 0;
  return mover;
}

}  // namespace gs::test
