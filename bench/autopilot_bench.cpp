// One autopilot decision on a town-sized route: 140 m of lane points every 4 m, then the route
// line's corners to a bay and the run into it. The goal is at most 20 µs.
#include <benchmark/benchmark.h>

#include <cmath>

#include "game/autopilot/AutopilotDriver.h"
#include "game/autopilot/LaneRoute.h"
#include "game/content/GameContent.h"

namespace {

autopilot::View townRoute() {
  autopilot::View v;
  v.speed = 9;
  v.steer = 0.2f;
  for (int i = 0; i < 35; ++i) v.route.push_back({std::sin(i * 0.05f) * 20, i * 4.0f});
  for (int i = 1; i <= 12; ++i) v.route.push_back({20.0f + (i % 2) * 120, 140.0f + i * 110});
  v.route.push_back({200, 1500});
  v.route.push_back({200, 1530});
  v.route.push_back({200, 1570});
  v.stopIndex = static_cast<int>(v.route.size()) - 2;
  v.pos = {1.5f, 10};
  v.forward = {0.1f, 0.995f};
  return v;
}

void BM_AutopilotDecision(benchmark::State& state) {
  autopilot::View v = townRoute();
  autopilot::Tuning t = autopilot::Tuning::fromBus(6.3f, 32, 12, 80, 24000, 12500);
  for (auto _ : state) benchmark::DoNotOptimize(autopilot::decide(v, t));
}
BENCHMARK(BM_AutopilotDecision)->Unit(benchmark::kMicrosecond);

// The whole decision as the bot makes it each frame while it drives down the shipped town's first
// road at 10 m/s: the lane route (replanned every few metres), then the pedals and steering.
void BM_AutopilotDecisionInTown(benchmark::State& state) {
  static const GameContent content = loadContent();
  static const RoadGraph roads(content.town);
  const Road& road = content.town.roads.front();
  std::vector<gs::Vec2> corners(road.points.begin(), road.points.end());
  autopilot::Tuning t = autopilot::Tuning::fromBus(6.3f, 32, 12, 80, 24000, 12500);
  autopilot::LanePlanner planner;
  const gs::Vec2 dir = glm::normalize(corners[1] - corners[0]);
  float travelled = 0;
  for (auto _ : state) {
    travelled = std::fmod(travelled + 10.0f / 60, 60.0f);
    corners.front() = road.points.front() + dir * travelled;
    autopilot::View v;
    v.pos = corners.front();
    v.forward = dir;
    v.speed = 9;
    v.route = planner.route(corners, content.town, roads);
    benchmark::DoNotOptimize(autopilot::decide(v, t));
  }
}
BENCHMARK(BM_AutopilotDecisionInTown)->Unit(benchmark::kMicrosecond);

}  // namespace
