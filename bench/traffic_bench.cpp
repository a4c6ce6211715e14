// The traffic's cost: a gameplay tick of the busiest level with the bus driving, with and without
// its traffic (the difference is traffic's share), and route cars alone on the real town at 0 to
// 200 cars. The busiest level's real-time factor is gameplay_bench's BM_GameplayDrivingFrame/15.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "app/host.h"
#include "game/content/GameContent.h"
#include "game/play/GameControl.h"
#include "game/world/TownBuilderParts.h"
#include "platform/input/input.h"
#include "platform/physics/physics_world.h"
#include "platform/prefs/prefs.h"

namespace {

constexpr int kGameplayScene = 5;
constexpr int kBusiestLevel = 15;

std::unique_ptr<gs::app::Host> busiestLevel() {
  gs::Prefs::useMemory();
  gs::Prefs::setInt("levelno", kBusiestLevel);
  gs::Prefs::setInt("vehicle", 0);
  std::string dataDir = std::filesystem::temp_directory_path() / "traffic_bench";
  std::filesystem::create_directories(dataDir);
  gs::app::Options o;
  o.headless = true;
  auto host = std::make_unique<gs::app::Host>(o, gs::loadSceneList(GS_CONTENT_DIR), GS_CONTENT_DIR, dataDir);
  gs::Engine& e = host->engine();
  e.loadSceneNow(kGameplayScene);
  e.frame(1.0f / 60.0f);
  // Past the objective and the control choice, accelerator down.
  auto* control = static_cast<GameControl*>(e.findFirstActive("GameControl"));
  control->objectiveok();
  control->ButtonControl();
  host->input().pressKey("Up");
  for (int i = 0; i < 120; ++i) e.frame(1.0f / 60.0f);
  return host;
}

// Argument: 1 with the level's 18 route cars and 4 kit cars, 0 with the traffic switched off.
void BM_BusiestLevelTick(benchmark::State& state) {
  auto host = busiestLevel();
  gs::Engine& e = host->engine();
  if (state.range(0) == 0) e.find("Traffic", true)->setActive(false);
  for (auto _ : state) e.frame(1.0f / 60.0f);
}
BENCHMARK(BM_BusiestLevelTick)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

// Route cars only, on the real town's routes and colliders: the cost should grow in a line. 18 is the
// busiest level's count, so row 18 less row 0 is traffic's share of its tick (its kit cars sleep).
void BM_RouteCars(benchmark::State& state) {
  gs::Engine e;
  gs::PhysicsWorld world(e);
  GameContent content = loadValidContent(GS_CONTENT_DIR);
  townbuild::buildStaticTown(e, content.town);
  auto* cars = e.createObject("RouteCars");
  townbuild::buildRouteCars(e, cars, content.town, static_cast<int>(state.range(0)), {gs::Vec3(1e6f), 0});
  for (int i = 0; i < 60; ++i) e.frame(1.0f / 60.0f);
  for (auto _ : state) e.frame(1.0f / 60.0f);
  state.counters["cars"] = static_cast<double>(cars->childCount());
}
BENCHMARK(BM_RouteCars)->Arg(0)->Arg(18)->Arg(30)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
