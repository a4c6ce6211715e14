// Costs of the saved store: cached reads (called every frame) and committed writes (WAL, FULL).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/prefs/prefs.h"

namespace {

namespace fs = std::filesystem;

// A fresh store file in /tmp holding `keys` keys, removed when the benchmark ends.
class TempStore {
 public:
  explicit TempStore(int keys) {
    char tmpl[] = "/tmp/gs-prefs-bench-XXXXXX";
    dir_ = mkdtemp(tmpl);
    gs::Prefs::open(dir_ + "/prefs.db");
    for (int i = 0; i < keys; ++i) gs::Prefs::setInt("unlocklevelno" + std::to_string(i), 1);
  }
  ~TempStore() {
    gs::Prefs::close();
    fs::remove_all(dir_);
  }

 private:
  std::string dir_;
};

void BM_GetIntHit(benchmark::State& state) {
  TempStore store(static_cast<int>(state.range(0)));
  const std::string key = "unlocklevelno7";
  for (auto _ : state) benchmark::DoNotOptimize(gs::Prefs::getInt(key));
}
BENCHMARK(BM_GetIntHit)->Arg(16)->Arg(1000);

void BM_GetFloatMissing(benchmark::State& state) {
  TempStore store(16);
  const std::string key = "tiltsens";
  for (auto _ : state) benchmark::DoNotOptimize(gs::Prefs::getFloat(key));
}
BENCHMARK(BM_GetFloatMissing);

// A literal key as the game writes it: includes building the std::string.
void BM_GetIntLiteralKey(benchmark::State& state) {
  TempStore store(16);
  for (auto _ : state) benchmark::DoNotOptimize(gs::Prefs::getInt("transmission"));
}
BENCHMARK(BM_GetIntLiteralKey);

void BM_SetIntCommitted(benchmark::State& state) {
  TempStore store(16);
  int v = 0;
  for (auto _ : state) gs::Prefs::setInt("cash", ++v);
}
BENCHMARK(BM_SetIntCommitted)->Unit(benchmark::kMicrosecond);

void BM_SetFloatCommitted(benchmark::State& state) {
  TempStore store(16);
  float v = 0;
  for (auto _ : state) gs::Prefs::setFloat("tiltsens", v += 0.01f);
}
BENCHMARK(BM_SetFloatCommitted)->Unit(benchmark::kMicrosecond);

void BM_SetIntMemory(benchmark::State& state) {
  gs::Prefs::useMemory();
  int v = 0;
  for (auto _ : state) gs::Prefs::setInt("cash", ++v);
}
BENCHMARK(BM_SetIntMemory);

// Opening a store of N keys: integrity check plus loading the cache.
void BM_Open(benchmark::State& state) {
  char tmpl[] = "/tmp/gs-prefs-bench-XXXXXX";
  std::string dir = mkdtemp(tmpl);
  std::string path = dir + "/prefs.db";
  gs::Prefs::open(path);
  for (int i = 0; i < state.range(0); ++i) gs::Prefs::setInt("key" + std::to_string(i), i);
  gs::Prefs::close();
  for (auto _ : state) {
    gs::Prefs::open(path);
    state.PauseTiming();
    gs::Prefs::close();
    state.ResumeTiming();
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_Open)->Arg(20)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
