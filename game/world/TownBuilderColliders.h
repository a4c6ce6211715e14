#pragma once
// The street's solid things: tree trunks, lamp posts, flag poles and signs, sandbags, the walls
// and hedges that close the plots, and the kerbs along the roads, built from the town's content
// under a "StreetColliders" root. Like the buildings' boxes they keep the default tag, which the
// bus's mission ignores: what the bus feels of them is the contact itself (its knock).
#include "game/content/TownData.h"
#include "platform/scene/engine.h"

namespace townbuild {

// A route car's body gives like a crumple zone (N/m, N·s/m): it keeps to its route whatever hits
// it, so a bus running into one feels a push over a few steps instead of an infinite wall.
constexpr float kRouteCarStiffness = 3e6f, kRouteCarDamping = 1e4f;
// A route car waits only for a bus ahead of its middle, so a bus pressed into its tail does not
// hold it (each waiting for the other), and the car pulls away from the bus.
constexpr bool kRouteCarsGive = true;

struct StreetColliderCounts {
  int trunks = 0, posts = 0, blocks = 0, walls = 0, kerbs = 0;
};

StreetColliderCounts buildStreetColliders(gs::Engine& engine, const TownData& town);

}  // namespace townbuild
