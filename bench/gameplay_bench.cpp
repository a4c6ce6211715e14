// The gameplay scene built from the bundled content: how long a load takes, the load to the first
// steady frame, a driving frame with every subsystem, a whole level's real-time factor, and (when
// a display is there, e.g. under xvfb-run) the window's tick without the draw, the load to the
// first drawn frame and drawn frames.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "bench/drive.h"
#include "game/camera/CameraController.h"
#include "game/camera/MirrorViews.h"
#include "game/world/TownBuilder.h"
#include "platform/ui/ui_system.h"

namespace {

using namespace gsbench;

bool hasDisplay(benchmark::State& state) {
  if (std::getenv("DISPLAY")) return true;
  state.SkipWithError("no display (run under xvfb-run)");
  return false;
}

void BM_GameplaySceneLoad(benchmark::State& state) {
  auto host = makeHost(true);
  for (auto _ : state) {
    host->engine().loadSceneNow(kGameplayScene);
    benchmark::DoNotOptimize(host->engine().objectCount());
  }
  state.counters["objects"] = static_cast<double>(host->engine().objectCount());
  state.counters["components"] = static_cast<double>(host->engine().componentCount());
}
BENCHMARK(BM_GameplaySceneLoad)->Unit(benchmark::kMillisecond);

// A start of the game into a level, to its first steady frame (one that costs no more than
// 500 µs): the scene's load, the first start calls and physics binding included. Each repetition
// is a new host with the process's in-memory caches dropped, so it loads as a new process would.
// Argument 1, warm: the cache folder holds what an earlier start left (the baked navigation mesh
// and whatever else is kept there); 0, cold: an empty cache folder, everything baked afresh.
void BM_LoadToFirstSteadyFrame(benchmark::State& state) {
  const bool warm = state.range(0) == 1;
  const std::string dir =
      (std::filesystem::temp_directory_path() / (warm ? "gameplay_bench_warm" : "gameplay_bench_cold"))
          .string();
  std::filesystem::remove_all(dir);
  if (warm) {
    forgetTownCaches();
    makeHost(true, 1, dir)->engine().loadSceneNow(kGameplayScene);
  }
  int frames = 0;
  double cpu = 0;
  for (auto _ : state) {
    if (!warm) std::filesystem::remove_all(dir);
    forgetTownCaches();
    auto host = makeHost(true, 1, dir);
    gs::Engine& e = host->engine();
    const double c0 = threadCpuNow();
    const auto t0 = std::chrono::steady_clock::now();
    e.loadSceneNow(kGameplayScene);
    for (frames = 1; frames < 60; ++frames) {
      auto f0 = std::chrono::steady_clock::now();
      e.frame(kFrame);
      if (std::chrono::steady_clock::now() - f0 < std::chrono::microseconds(500)) break;
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    cpu += threadCpuNow() - c0;
  }
  state.counters["frames"] = frames;
  // The same part's CPU time on this thread, a repetition's mean.
  state.counters["cpu_ms"] = cpu * 1e3 / std::max<double>(static_cast<double>(state.iterations()), 1);
}
BENCHMARK(BM_LoadToFirstSteadyFrame)
    ->ArgName("warm")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Leaving a level for the main menu: the town torn down (every object, component and collider
// of it) and the menu built, up to its first frame.
void BM_LeaveLevel(benchmark::State& state) {
  constexpr int kMainMenu = 1;
  auto host = makeHost(true);
  gs::Engine& e = host->engine();
  for (auto _ : state) {
    e.loadSceneNow(kGameplayScene);
    e.frame(kFrame);
    const auto t0 = std::chrono::steady_clock::now();
    e.loadSceneNow(kMainMenu);
    e.frame(kFrame);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
}
BENCHMARK(BM_LeaveLevel)->UseManualTime()->Unit(benchmark::kMillisecond);

// The bus standing on its marker with the objective dialog up, nobody touching anything: physics,
// animation, UI, audio and the traffic going round. The same frames from a fresh load each
// repetition (the traffic's queues grow the longer the level stands).
void BM_GameplayIdleFrame(benchmark::State& state) {
  const Route& idle = routeOf(1, kLeadFrames + kDrivenFrames, false, false);
  auto host = makeHost(true);
  gs::Engine& e = host->engine();
  DriveTally t;
  t.expectedEnd = idle.busEnd;
  for (auto _ : state)
    state.SetIterationTime(timeDrive(*host, 1, idle, t, kDrivenFrames, [&] { e.frame(kFrame); }));
  t.report(state);
}
BENCHMARK(BM_GameplayIdleFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

// Steady frames of a real drive (bench/drive.h). Argument: the level (0 free drive, -1 the busiest).
void BM_DrivingFrame(benchmark::State& state) {
  const int level = levelOf(state);
  const Route& route = routeOf(level, kLeadFrames + kDrivenFrames);
  auto host = makeHost(true, level);
  gs::Engine& e = host->engine();
  DriveTally t;
  t.expectedEnd = route.busEnd;
  for (auto _ : state)
    state.SetIterationTime(timeDrive(*host, level, route, t, kDrivenFrames, [&] { e.frame(kFrame); }));
  t.report(state);
  state.counters["level"] = level;
  state.counters["components"] = static_cast<double>(e.componentCount());
  ModeSelection::FreeMoode = false;
}
BENCHMARK(BM_DrivingFrame)
    ->ArgName("level")
    ->Arg(1)
    ->Arg(kBusiest)
    ->Arg(kFreeDrive)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A whole level as a player plays it: the scene's load, then the autopilot's recorded presses
// until the level is over, all timed (the navigation mesh was baked by the recording's load, as
// on any start but the first). x_realtime is game time over wall time.
constexpr int kWholeLevelFrames = 60 * 60 * 5;
void BM_WholeLevel(benchmark::State& state) {
  const int level = levelOf(state);
  const Route& route = routeOf(level, kWholeLevelFrames, true);
  auto host = makeHost(true, level);
  gs::Engine& e = host->engine();
  e.loadSceneNow(kGameplayScene);  // as a start after the first: the navigation mesh baked
  DriveTally t;
  t.expectedEnd = route.busEnd;
  double completed = 0;
  for (auto _ : state) {
    const double c0 = threadCpuNow();
    const auto t0 = std::chrono::steady_clock::now();
    RouteReplay replay(*host, level, route);
    DriveTally::Run run(t, e);
    while (run.frames < route.frames) run.frame();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(s);
    completed += Constants::LevelOver;
    run.end(s, threadCpuNow() - c0);
  }
  t.report(state);
  state.counters["level"] = level;
  state.counters["completed"] = completed / std::max<double>(static_cast<double>(state.iterations()), 1);
  state.counters["game_s"] = t.frames / 60.0 / std::max(t.runs, 1);
}
BENCHMARK(BM_WholeLevel)->ArgName("level")->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The window's frame without the renderer, on level 1's drive: input, UI, physics, game,
// animation and audio.
void BM_WindowTickWithoutDraw(benchmark::State& state) {
  if (!hasDisplay(state)) return;
  const Route& route = routeOf(1, kLeadFrames + kDrivenFrames);
  auto host = makeHost(false);
  gs::Engine& e = host->engine();
  e.removeSubsystem(host->renderer());
  DriveTally t;
  t.expectedEnd = route.busEnd;
  for (auto _ : state)
    state.SetIterationTime(timeDrive(*host, 1, route, t, kDrivenFrames, [&] { e.frame(kFrame); }));
  e.addSubsystem(host->renderer());
  t.report(state);
}
BENCHMARK(BM_WindowTickWithoutDraw)->UseManualTime()->Unit(benchmark::kMillisecond);

// What the UI blends over the scene: every pixel of every triangle costs a software rasteriser a
// read and a write of the frame, and a texture read more unless the batch is a plain colour
// (texture -1, no render target). The time is a from-scratch build of the driving HUD's list.
double blendedPixels(const gs::UiDrawList& list, bool texturedOnly = false) {
  double area = 0;
  for (const gs::UiBatch& b : list.batches) {
    if (texturedOnly && b.texture < 0 && b.renderTarget < 0) continue;
    for (size_t i = b.first; i + 2 < b.first + b.count && i + 2 < list.vertices.size(); i += 3) {
      gs::Vec2 a = list.vertices[i].position, p = list.vertices[i + 1].position,
               c = list.vertices[i + 2].position;
      area += std::abs((p.x - a.x) * (c.y - a.y) - (c.x - a.x) * (p.y - a.y)) * 0.5;
    }
  }
  return area;
}

// The UI list's counters: pixels blended, those of them that read a texture, draw calls.
void uiCounters(benchmark::State& state, const gs::UiDrawList& list, const char* blended) {
  state.counters[blended] = blendedPixels(list);
  state.counters["ui_textured_px"] = blendedPixels(list, true);
  state.counters["ui_batches"] = static_cast<double>(list.batches.size());
}

void BM_DrivingHudList(benchmark::State& state) {
  const int level = levelOf(state);
  const Route& route = routeOf(level, kLeadFrames);
  auto host = makeHost(true, level);
  RouteReplay replay(*host, level, route);
  for (int i = 0; i < kLeadFrames; ++i) host->engine().frame(kFrame);
  gs::UiSystem& ui = host->ui();
  for (auto _ : state) {
    ui.forgetDrawList();
    benchmark::DoNotOptimize(ui.buildDrawList().vertices.data());
  }
  const gs::UiDrawList& list = ui.buildDrawList();
  uiCounters(state, list, "blended_px");
  state.counters["triangles"] = static_cast<double>(list.vertices.size() / 3);
}
BENCHMARK(BM_DrivingHudList)->ArgName("level")->Arg(1)->Arg(kBusiest)->Unit(benchmark::kMicrosecond);

// The window already open (as it is from the menu): the gameplay scene's load, its first frame
// drawn and on screen (finished, not just issued). Warm like the headless row.
void BM_LoadToFirstDrawnFrame(benchmark::State& state) {
  if (!hasDisplay(state)) return;
  auto host = makeHost(false);
  gs::Engine& e = host->engine();
  e.loadSceneNow(kGameplayScene);
  for (auto _ : state) {
    e.loadSceneNow(kGameplayScene);
    e.frame(kFrame);
    host->window()->swap();
    host->renderer()->finish();
  }
}
BENCHMARK(BM_LoadToFirstDrawnFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// CPU seconds so far of this process's threads whose name starts with `prefix` (the CPU
// rasteriser's "llvmpipe-N" workers); 0 where /proc is not there.
double threadCpuSeconds(const std::string& prefix) {
  double ticks = 0;
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    if (!std::getline(comm, name) || name.rfind(prefix, 0) != 0) continue;
    std::ifstream statFile(task.path() / "stat");
    std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
    // The fields after the parenthesised name: state is the 3rd, utime and stime the 14th and 15th.
    std::istringstream rest(stat.substr(stat.rfind(')') + 2));
    std::string field;
    for (int i = 3; i <= 13 && rest >> field; ++i) {
    }
    double user = 0, system = 0;
    rest >> user >> system;
    ticks += user + system;
  }
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The busiest level's drive (bench/drive.h: the town centre with the most traffic) drawn in a
// 16:9 window; run with LP_NUM_THREADS=2 for the
// two-core budget, under an X server whose screen holds the widest window (xvfb-run -s "-screen 0
// 1920x1080x24"). Every repetition draws the same frames: the route's lead-in drawn untimed, then
// a fixed count from the same spot, so runs compare the same views.
constexpr int kDrawnFrames = 300;
// What one drawn-frame row draws: the level's route, and the saved "mirrors" setting and the
// camera view (0 the chase view with its mirror strip, 1 the cockpit with three mirrors).
struct DrawnDrive {
  int level = 1, quality = 3, scalePercent = 100, width = 1280;
  int mirrors = 1, view = 0;
};
void drawnFrames(benchmark::State& state, const DrawnDrive& d) {
  if (!hasDisplay(state)) return;
  const Route& route = routeOf(d.level, kLeadFrames + kDrawnFrames);
  const int width = d.width;
  auto host = makeHost(false, d.level, "", width, width * 9 / 16);
  host->renderer()->setQualityLevel(d.quality);
  host->renderer()->setRenderScale(static_cast<float>(d.scalePercent) / 100.0f);
  gs::Engine& e = host->engine();
  RouteReplay replay(*host, d.level, route);
  for (int i = 0; i < kLeadFrames; ++i) {
    e.frame(kFrame);
    host->window()->swap();
  }
  // The level's start reads the saved keys afresh (all missing: the mirrors on), so the setting
  // is the views' own switch, set once the drive is under way.
  if (auto* views = static_cast<MirrorViews*>(e.findFirstActive("MirrorViews")))
    views->mirrorsOn = d.mirrors != 0;
  for (int i = 0; i < d.view && CameraController::instance; ++i) CameraController::instance->CamBtnClick();
  const gs::SceneObject* bus = e.findWithTag("Player");
  const gs::Vec3 from = bus ? bus->position() : gs::Vec3(0);
  host->renderer()->countFragments(true);
  double swapSeconds = 0;
  int64_t fragments = 0;
  uint64_t uiLists = host->ui().buildDrawList().version;
  const double rasterBefore = threadCpuSeconds("llvmpipe");
  for (auto _ : state) {
    e.frame(kFrame);
    auto t0 = std::chrono::steady_clock::now();
    host->window()->swap();
    swapSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    fragments += std::max<int64_t>(host->renderer()->stats().fragments, 0);
  }
  host->renderer()->finish();
  if (bus) state.counters["metres"] = glm::length(bus->position() - from);
  state.counters["frames"] = static_cast<double>(state.iterations());
  state.counters["width"] = width;
  const double rasterSeconds = threadCpuSeconds("llvmpipe") - rasterBefore;
  uiLists = host->ui().buildDrawList().version - uiLists;
  const auto& s = host->renderer()->stats();
  // The share of frames whose UI draw list was made again (the rest drew the last one).
  state.counters["ui_rebuilt"] =
      static_cast<double>(uiLists) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  // The main thread's wait for the rasteriser and the copy to the window.
  state.counters["swap_ms"] =
      swapSeconds * 1000 / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  // The CPU rasteriser's threads' time a frame, all threads together (steadier than the wall
  // time on a shared machine).
  state.counters["raster_ms"] =
      rasterSeconds * 1000 / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  // Fragments shaded a frame (thousands): the same views give the same count on any load.
  state.counters["kfragments"] =
      static_cast<double>(fragments) / 1000 / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  state.counters["drawCalls"] = s.drawCalls;
  state.counters["triangles"] = s.triangles;
  uiCounters(state, host->ui().buildDrawList(), "ui_px");
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// Arguments: graphics quality (4 with the sun's shadows, 3 without), render scale in percent, the
// window's width (the height is 9/16 of it). The busiest level with the default mirrors (the chase
// view's strip).
void BM_GameplayDrawnFrame(benchmark::State& state) {
  drawnFrames(state, {busiestLevel(), static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                      static_cast<int>(state.range(2))});
}
BENCHMARK(BM_GameplayDrawnFrame)
    ->ArgNames({"quality", "scale", "width"})
    ->Args({3, 100, 1920})
    ->Args({4, 100, 1920})
    ->Args({3, 100, 1280})
    ->Args({4, 100, 1280})
    ->Args({3, 50, 1280})
    ->Args({4, 50, 1280})
    ->Iterations(kDrawnFrames)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The busiest level's drive at 1280x720 with the mirrors off and on, in the chase view (the mirror
// strip) and the cockpit (two wing mirrors and the interior mirror). Arguments: graphics quality,
// "mirrors", the view (0 chase, 1 cockpit).
void BM_MirrorsDrawnFrame(benchmark::State& state) {
  DrawnDrive d;
  d.level = busiestLevel();
  d.quality = static_cast<int>(state.range(0));
  d.mirrors = static_cast<int>(state.range(1));
  d.view = static_cast<int>(state.range(2));
  drawnFrames(state, d);
}
BENCHMARK(BM_MirrorsDrawnFrame)
    ->ArgNames({"quality", "mirrors", "view"})
    ->Args({3, 0, 0})
    ->Args({3, 1, 0})
    ->Args({4, 0, 0})
    ->Args({4, 1, 0})
    ->Args({3, 0, 1})
    ->Args({3, 1, 1})
    ->Args({4, 0, 1})
    ->Args({4, 1, 1})
    ->Iterations(kDrawnFrames)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
