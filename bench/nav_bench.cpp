// Navigation on the shipped town: the tiled bake, a load from the bake cache, and the route
// query the route line makes every physics step (nearest polygons, path, straight path), and the
// route arrows made from its corners.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "game/camera/RouteArrows.h"
#include "game/content/GameContent.h"
#include "game/content/TownNavGeometry.h"
#include "platform/core/random.h"

namespace {

// Loaded on the first call and kept until exit, so the benchmarks below share one copy and
// references into it stay valid. input() builds its geometry from the same copy.
const GameContent& content() {
  static GameContent c = loadContent();
  return c;
}

const gs::NavInput& input() {
  static gs::NavInput in = makeTownNavInput(content().town);
  return in;
}

void BM_NavBakeTown(benchmark::State& state) {
  int tiles = 0, polys = 0;
  for (auto _ : state) {
    gs::NavMesh nav;
    auto r = nav.build(input());
    if (!r.ok) state.SkipWithError(r.error.c_str());
    tiles = nav.tileCount();
    polys = nav.polygonCount();
  }
  state.counters["tiles"] = tiles;
  state.counters["polys"] = polys;
  state.counters["triangles"] = static_cast<double>(input().triangleCount());
}
// A fixed count of three replaces the library's own search for an iteration count, which would
// repeat a slow bake more often.
BENCHMARK(BM_NavBakeTown)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_NavLoadCachedTown(benchmark::State& state) {
  auto dir = (std::filesystem::temp_directory_path() / "gs_nav_bench").string();
  // Leftovers of an earlier run go first, so the warm build below fills an empty directory.
  std::filesystem::remove_all(dir);
  {
    // This untimed build writes the cache that each timed one then reads; its mesh is gone before
    // timing starts.
    gs::NavMesh warm;
    warm.buildCached(input(), dir);
  }
  for (auto _ : state) {
    gs::NavMesh nav;
    auto r = nav.buildCached(input(), dir);
    // A miss would bake instead, and the result would pass a bake's time off as a load's.
    if (!r.fromCache) state.SkipWithError("cache missed");
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_NavLoadCachedTown)->Unit(benchmark::kMillisecond);

// Stop to stop across the town, in a fixed shuffled order.
void BM_NavRouteQuery(benchmark::State& state) {
  // The library may call this function several times while it looks for an iteration count; the
  // static mesh is kept between the calls, so the bake is not repeated once it is ready.
  static gs::NavMesh nav;
  if (!nav.ready()) nav.build(input());
  const auto& stops = content().town.busStops;
  // The same seed on each call gives the same 64 pairs, so runs can be compared. The two ends are
  // drawn independently, so a pair may name one stop twice.
  gs::Random::seed(7);
  std::vector<std::pair<gs::Vec3, gs::Vec3>> pairs;
  for (int i = 0; i < 64; ++i) {
    const BusStop& a = stops[gs::Random::range(0, static_cast<int>(stops.size()))];
    const BusStop& b = stops[gs::Random::range(0, static_cast<int>(stops.size()))];
    // Stop positions are flat: their y becomes the world's z, at height 0.
    pairs.push_back({{a.pos.x, 0, a.pos.y}, {b.pos.x, 0, b.pos.y}});
  }
  size_t i = 0, corners = 0;
  // findPath takes a bit mask of areas, not an index: index 0 would become mask 1, index 3 mask 8.
  const int walkable = 1 << gs::NavMesh::areaFromName("Walkable");
  for (auto _ : state) {
    // The pairs are reused in turn: query 64 wraps round to pair 0.
    auto& [from, to] = pairs[i++ % pairs.size()];
    auto path = nav.findPath(from, to, walkable);
    corners += path.size();
    benchmark::DoNotOptimize(path.data());
  }
  state.counters["corners/query"] = static_cast<double>(corners) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_NavRouteQuery)->Unit(benchmark::kMicrosecond);

// The route arrows' rebuild from such a route's corners (only when the corners ahead change): the
// turns and the mesh of the next three.
void BM_RouteArrowsRebuild(benchmark::State& state) {
  static gs::NavMesh nav;
  if (!nav.ready()) nav.build(input());
  const auto& stops = content().town.busStops;
  const int walkable = 1 << gs::NavMesh::areaFromName("Walkable");
  std::vector<std::vector<gs::Vec3>> routes;
  for (size_t i = 0; i + 1 < stops.size() && routes.size() < 32; ++i)
    routes.push_back(nav.findPath({stops[i].pos.x, 0, stops[i].pos.y},
                                  {stops[i + 1].pos.x, 0, stops[i + 1].pos.y}, walkable));
  size_t i = 0, triangles = 0;
  for (auto _ : state) {
    const auto& corners = routes[i++ % routes.size()];
    auto turns = RouteArrows::turnsOf(corners, 30);
    if (turns.size() > 3) turns.resize(3);
    gs::MeshData m = RouteArrows::build(corners, turns, gs::Vec4(1));
    triangles += m.triangleCount();
    benchmark::DoNotOptimize(m.positions.data());
  }
  state.counters["triangles"] = static_cast<double>(triangles) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RouteArrowsRebuild)->Unit(benchmark::kMicrosecond);

}  // namespace
