#pragma once
// The "town" scene builder: lays the gameplay scene out from content/town.json, levels.json and
// buses.json (town, level contents and start markers, buses) and wires it to the scene file's
// managers and HUD. Registered with gs::SceneBuilders under "town" when the game library loads.
#include "game/content/TownNavGeometry.h"
#include "platform/io/scene_list.h"

// Builds into the scene being loaded (inside its load batch); throws gs::ContentError on content
// that does not validate.
void buildTownScene(gs::Engine& engine, const gs::SceneContext& context);
// Loads and validates the three content files of context.contentDir; throws gs::ContentError
// listing every problem. Content whose clean check is on record in context.dataDir is not
// validated again; this check never writes there (the load does).
void checkTownContent(const gs::SceneContext& context);
// The roads and places of the last town built (nullptr before the first), for drivers that keep
// to their lane.
struct TownData;
const TownData* townData();
