#pragma once
// The town's surfaces as navigation input: road surfaces, junctions, bays, lay-bys, bridge decks,
// pavements and squares are Walkable; kerb strips between road and pavement are Jump; roofs
// and water are Not Walkable. The town builder bakes them; the route line queries the mesh.
#include <future>
#include <string>

#include "game/content/TownData.h"
#include "platform/nav/nav_mesh.h"

// Kerb strip width in metres (one nav cell at the default 0.5 m).
inline constexpr float kKerbStrip = 0.5f;

gs::NavInput makeTownNavInput(const TownData& town);

// Bakes the town's navigation mesh, once per process for the same town; a data dir keeps the bake
// across runs. A bake that fails is logged and leaves no ready mesh.
void bakeTownNavMesh(const TownData& town, const std::string& dataDir);
// bakeTownNavMesh on a helper thread, for a load that has other work to do meanwhile: the bake
// reads only `town` (which must outlive it) and gives the same mesh. townNavMesh() must not be
// read until finish() has returned; finish rethrows what the bake threw, and the destructor
// waits for it too.
class TownNavBake {
 public:
  TownNavBake(const TownData& town, const std::string& dataDir);
  ~TownNavBake();
  TownNavBake(const TownNavBake&) = delete;
  TownNavBake& operator=(const TownNavBake&) = delete;
  void finish();

 private:
  std::future<void> done_;
};
// The navigation mesh baked from the roads of the last town built (nullptr before the first).
gs::NavMesh* townNavMesh();
// Drops what the process keeps between loads of the same town (the baked navigation mesh and the
// ground's collision tree), so the next load starts as a new process would; only between loads
// (benchmarks, tests).
void forgetTownCaches();
