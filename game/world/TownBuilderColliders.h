#pragma once
// The street's solid things: tree trunks, lamp posts, flag poles and signs, sandbags, and the
// kerbs along the roads, built from the town's content under a "StreetColliders" root.
#include "game/content/TownData.h"
#include "platform/scene/engine.h"

namespace townbuild {

// A route car's body gives like a crumple zone (N/m, N·s/m): it keeps to its route whatever hits
// it, so a bus running into one feels a push over a few steps instead of an infinite wall.
constexpr float kRouteCarStiffness = 3e6f, kRouteCarDamping = 1e4f;
// Off for now: a route car waits while the bus stands in its volume, and a bus pressed into a
// giving car stays there, so the two wait for each other (level 12's and 13's town centre).
constexpr bool kRouteCarsGive = false;

struct StreetColliderCounts {
  int trunks = 0, posts = 0, blocks = 0, kerbs = 0;
};

StreetColliderCounts buildStreetColliders(gs::Engine& engine, const TownData& town);

}  // namespace townbuild
