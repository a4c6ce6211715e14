#pragma once
// The town's surfaces as navigation input: road surfaces, junctions, bays, lay-bys, bridge decks,
// pavements and squares are Walkable; kerb strips between road and pavement are Jump; roofs
// and water are Not Walkable.
#include "game/content/TownData.h"
#include "platform/nav/nav_mesh.h"

// Kerb strip width in metres (one nav cell at the default 0.5 m).
inline constexpr float kKerbStrip = 0.5f;

gs::NavInput makeTownNavInput(const TownData& town);
