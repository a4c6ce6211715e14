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
#include <sstream>
#include <string>

#include "app/host.h"
#include "platform/input/input.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/ui_system.h"

namespace {

constexpr int kGameplayScene = 5;
constexpr float kFrame = 1.0f / 60.0f;

std::unique_ptr<gs::app::Host> makeHost(bool headless, int level = 1) {
  gs::Prefs::useMemory();
  gs::Prefs::setInt("levelno", level);
  gs::Prefs::setInt("vehicle", 0);
  std::string dataDir = std::filesystem::temp_directory_path() / "gameplay_bench";
  std::filesystem::create_directories(dataDir);
  gs::app::Options o;
  o.headless = headless;
  return std::make_unique<gs::app::Host>(o, gs::loadSceneList(GS_CONTENT_DIR), GS_CONTENT_DIR, dataDir);
}

bool hasDisplay(benchmark::State& state) {
  if (std::getenv("DISPLAY")) return true;
  state.SkipWithError("no display (run under xvfb-run)");
  return false;
}

// A bindable handler of the first active component, as its button would call it.
void call(gs::Engine& e, const char* cls, const char* handler) {
  if (gs::Component* c = e.findFirstActive(cls))
    if (const gs::HandlerInfo* h = c->type().handler(handler)) h->call(*c, {});
}

// The player's first taps (objective OK, the button scheme), then the accelerator held.
void startDriving(gs::app::Host& host) {
  gs::Engine& e = host.engine();
  e.loadSceneNow(kGameplayScene);
  e.frame(kFrame);
  call(e, "GameControl", "objectiveok");
  call(e, "GameControl", "ButtonControl");
  host.input().pressKey("Up");
}

// Frames per second of real time over frames per second of game time.
benchmark::Counter realTimeFactor(benchmark::State& state, double framesPerIteration) {
  return benchmark::Counter(static_cast<double>(state.iterations()) * framesPerIteration / 60.0,
                            benchmark::Counter::kIsRate);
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

// Warm (the navigation mesh baked once in the process): the load and the frames until one costs
// no more than a steady frame's budget, the first start calls and physics binding included.
void BM_LoadToFirstSteadyFrame(benchmark::State& state) {
  auto host = makeHost(true);
  gs::Engine& e = host->engine();
  e.loadSceneNow(kGameplayScene);
  int frames = 0;
  for (auto _ : state) {
    e.loadSceneNow(kGameplayScene);
    for (frames = 1; frames < 60; ++frames) {
      auto t0 = std::chrono::steady_clock::now();
      e.frame(kFrame);
      if (std::chrono::steady_clock::now() - t0 < std::chrono::microseconds(500)) break;
    }
  }
  state.counters["frames"] = frames;
}
BENCHMARK(BM_LoadToFirstSteadyFrame)->Unit(benchmark::kMillisecond);

// The bus standing on its marker with the objective dialog up: physics, animation, UI, audio.
void BM_GameplayIdleFrame(benchmark::State& state) {
  auto host = makeHost(true);
  gs::Engine& e = host->engine();
  e.loadSceneNow(kGameplayScene);
  for (int i = 0; i < 30; ++i) e.frame(kFrame);
  for (auto _ : state) e.frame(kFrame);
  state.counters["x_realtime"] = realTimeFactor(state, 1);
}
BENCHMARK(BM_GameplayIdleFrame)->Unit(benchmark::kMicrosecond);

// Driving with the accelerator held on the given level: every subsystem of a real gameplay frame.
void BM_GameplayDrivingFrame(benchmark::State& state) {
  auto host = makeHost(true, static_cast<int>(state.range(0)));
  gs::Engine& e = host->engine();
  startDriving(*host);
  for (int i = 0; i < 60; ++i) e.frame(kFrame);
  for (auto _ : state) e.frame(kFrame);
  state.counters["x_realtime"] = realTimeFactor(state, 1);
  state.counters["components"] = static_cast<double>(e.componentCount());
}
BENCHMARK(BM_GameplayDrivingFrame)->Arg(1)->Arg(15)->Unit(benchmark::kMicrosecond);

// A whole level: the load, the first taps and 30 s of driving with turns, as one run.
void BM_LevelRealTime(benchmark::State& state) {
  auto host = makeHost(true);
  constexpr int kFrames = 1800;
  for (auto _ : state) {
    startDriving(*host);
    for (int i = 0; i < kFrames; ++i) {
      if (i % 300 == 100) host->input().pressKey(i % 600 < 300 ? "Left" : "Right");
      if (i % 300 == 160) host->input().releaseKey(i % 600 < 300 ? "Left" : "Right");
      host->engine().frame(kFrame);
    }
    host->input().releaseKey("Up");
  }
  state.counters["x_realtime"] = realTimeFactor(state, kFrames);
}
BENCHMARK(BM_LevelRealTime)->Unit(benchmark::kMillisecond);

// The window's frame without the renderer: input, UI, physics, game, animation and audio.
void BM_WindowTickWithoutDraw(benchmark::State& state) {
  if (!hasDisplay(state)) return;
  auto host = makeHost(false);
  gs::Engine& e = host->engine();
  startDriving(*host);
  for (int i = 0; i < 30; ++i) e.frame(kFrame);
  e.removeSubsystem(host->renderer());
  for (auto _ : state) e.frame(kFrame);
  e.addSubsystem(host->renderer());
}
BENCHMARK(BM_WindowTickWithoutDraw)->Unit(benchmark::kMicrosecond);

// What the UI blends over the scene: every pixel of every triangle costs a software rasteriser a
// read and a write of the frame. The time is a from-scratch build of the driving HUD's list.
double blendedPixels(const gs::UiDrawList& list) {
  double area = 0;
  for (size_t i = 0; i + 2 < list.vertices.size(); i += 3) {
    gs::Vec2 a = list.vertices[i].position, b = list.vertices[i + 1].position,
             c = list.vertices[i + 2].position;
    area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5;
  }
  return area;
}

void BM_DrivingHudList(benchmark::State& state) {
  auto host = makeHost(true, static_cast<int>(state.range(0)));
  startDriving(*host);
  for (int i = 0; i < 30; ++i) host->engine().frame(kFrame);
  gs::UiSystem& ui = host->ui();
  for (auto _ : state) {
    ui.forgetDrawList();
    benchmark::DoNotOptimize(ui.buildDrawList().vertices.data());
  }
  const gs::UiDrawList& list = ui.buildDrawList();
  state.counters["blended_px"] = blendedPixels(list);
  state.counters["triangles"] = static_cast<double>(list.vertices.size() / 3);
}
BENCHMARK(BM_DrivingHudList)->Arg(1)->Arg(15)->Unit(benchmark::kMicrosecond);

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

// 1280x720, driving; run with LP_NUM_THREADS=2 for the two-core budget. Every run draws the same
// frames (a fixed count from the same start), so runs compare the same views.
constexpr int kDrawnFrames = 300;
void BM_GameplayDrawnFrame(benchmark::State& state) {
  if (!hasDisplay(state)) return;
  auto host = makeHost(false);
  host->renderer()->setQualityLevel(static_cast<int>(state.range(0)));
  host->renderer()->setRenderScale(static_cast<float>(state.range(1)) / 100.0f);
  gs::Engine& e = host->engine();
  startDriving(*host);
  for (int i = 0; i < 10; ++i) {
    e.frame(kFrame);
    host->window()->swap();
  }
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
  state.counters["ui_px"] = blendedPixels(host->ui().buildDrawList());
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// Arguments: graphics quality (4 with the sun's shadows, 3 without), render scale in percent.
BENCHMARK(BM_GameplayDrawnFrame)
    ->Args({4, 100})
    ->Args({3, 100})
    ->Args({4, 50})
    ->Args({3, 50})
    ->Iterations(kDrawnFrames)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
