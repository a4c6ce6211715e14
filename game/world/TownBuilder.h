#pragma once
// The "town" scene builder: lays the gameplay scene out from content/town.json, levels.json and
// buses.json (town, level contents and start markers, buses) and wires it to the scene file's
// managers and HUD. Registered with gs::SceneBuilders under "town" when the game library loads.
#include "platform/io/scene_list.h"
#include "platform/nav/nav_mesh.h"

// Builds into the scene being loaded (inside its load batch); throws gs::ContentError on content
// that does not validate.
void buildTownScene(gs::Engine& engine, const gs::SceneContext& context);
// Loads and validates the three content files of context.contentDir; throws gs::ContentError
// listing every problem. Content whose clean check is on record in context.dataDir is not
// validated again; this check never writes there (the load does).
void checkTownContent(const gs::SceneContext& context);
// The navigation mesh baked from the roads of the last town built (nullptr before the first).
gs::NavMesh* townNavMesh();
// Drops what the process keeps between loads of the same town (the baked navigation mesh and the
// ground's collision tree), so the next load starts as a new process would; only between loads (benchmarks,
// tests).
void forgetTownCaches();
// The roads and places of the last town built (nullptr before the first), for drivers that keep
// to their lane.
struct TownData;
const TownData* townData();
