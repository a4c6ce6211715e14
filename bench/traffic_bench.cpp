// The traffic's cost: a gameplay tick of the busiest level on the autopilot's route, with and
// without its traffic (the difference is traffic's share), and route cars alone on the real town
// at 0 to 200 cars. The busiest level's real-time factor is gameplay_bench's BM_DrivingFrame/level:-1.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "app/host.h"
#include "bench/drive.h"
#include "game/content/GameContent.h"
#include "game/play/GameControl.h"
#include "game/world/TownBuilderColliders.h"
#include "game/world/TownBuilderParts.h"
#include "platform/input/input.h"
#include "platform/physics/physics_world.h"
#include "platform/prefs/prefs.h"

namespace {

using gsbench::busiestLevel;

// The busiest level's drive (bench/drive.h), with and without its traffic: the difference is
// traffic's share of a tick. Argument: 1 with the level's route and kit cars, 0 with the traffic
// switched off (the replayed presses are the autopilot's in traffic, so the bus drives the same
// way unless a car was in its path).
void BM_BusiestLevelTick(benchmark::State& state) {
  const int level = busiestLevel();
  const gsbench::Route& route = gsbench::routeOf(level, gsbench::kLeadFrames + gsbench::kDrivenFrames);
  auto host = gsbench::makeHost(true, level);
  gs::Engine& e = host->engine();
  gsbench::DriveTally t;
  t.expectedEnd = route.busEnd;
  for (auto _ : state)
    state.SetIterationTime(gsbench::timeDrive(*host, level, route, t, gsbench::kDrivenFrames, [&] {
      if (state.range(0) == 0)
        if (gs::SceneObject* traffic = e.find("Traffic", true); traffic && traffic->activeSelf())
          traffic->setActive(false);
      e.frame(gsbench::kFrame);
    }));
  t.report(state);
}
BENCHMARK(BM_BusiestLevelTick)
    ->ArgName("traffic")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Route cars only, on the real town's routes and colliders (its buildings, kerbs, walls and posts):
// the cost should grow in a line. The first levels run about 50 cars and the busiest 97, so row
// 100 less row 0 is about the route cars' share of the busiest level's tick.
void BM_RouteCars(benchmark::State& state) {
  gs::Engine e;
  gs::PhysicsWorld world(e);
  GameContent content = loadValidContent(GS_CONTENT_DIR);
  townbuild::buildStaticTown(e, content.town);
  townbuild::buildStreetColliders(e, content.town);
  auto* cars = e.createObject("RouteCars");
  townbuild::buildRouteCars(e, cars, content.town, static_cast<int>(state.range(0)), {gs::Vec3(1e6f), 0});
  for (int i = 0; i < 60; ++i) e.frame(1.0f / 60.0f);
  for (auto _ : state) e.frame(1.0f / 60.0f);
  state.counters["cars"] = static_cast<double>(cars->childCount());
}
BENCHMARK(BM_RouteCars)->Arg(0)->Arg(18)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
