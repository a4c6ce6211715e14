// The gameplay scene built from the bundled content: how long a load takes, and one idle frame
// headless and (when a display is there, e.g. under xvfb-run) drawn, with its draw calls.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "app/host.h"
#include "platform/prefs/prefs.h"

namespace {

constexpr int kGameplayScene = 5;

std::unique_ptr<gs::app::Host> makeHost(bool headless) {
  gs::Prefs::useMemory();
  gs::Prefs::setInt("levelno", 1);
  gs::Prefs::setInt("vehicle", 0);
  std::string dataDir = std::filesystem::temp_directory_path() / "gameplay_bench";
  std::filesystem::create_directories(dataDir);
  gs::app::Options o;
  o.headless = headless;
  return std::make_unique<gs::app::Host>(o, gs::loadSceneList(GS_CONTENT_DIR), GS_CONTENT_DIR, dataDir);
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

// The bus standing on its marker with the objective dialog up: physics, animation, UI, audio.
void BM_GameplayIdleFrame(benchmark::State& state) {
  auto host = makeHost(true);
  gs::Engine& e = host->engine();
  e.loadSceneNow(kGameplayScene);
  for (int i = 0; i < 30; ++i) e.frame(1.0f / 60.0f);
  for (auto _ : state) e.frame(1.0f / 60.0f);
}
BENCHMARK(BM_GameplayIdleFrame)->Unit(benchmark::kMillisecond);

void BM_GameplayDrawnFrame(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no display (run under xvfb-run)");
    return;
  }
  auto host = makeHost(false);
  host->renderer()->setQualityLevel(static_cast<int>(state.range(0)));
  gs::Engine& e = host->engine();
  e.loadSceneNow(kGameplayScene);
  for (int i = 0; i < 10; ++i) {
    e.frame(1.0f / 60.0f);
    host->window()->swap();
  }
  for (auto _ : state) {
    e.frame(1.0f / 60.0f);
    host->window()->swap();
  }
  const auto& s = host->renderer()->stats();
  state.counters["drawCalls"] = s.drawCalls;
  state.counters["triangles"] = s.triangles;
}
// Argument: graphics quality, 4 with the sun's shadows, 3 without.
BENCHMARK(BM_GameplayDrawnFrame)->Arg(4)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace
