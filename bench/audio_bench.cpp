// The audio thread's share: one device buffer (1024 stereo frames at 44.1 kHz, 23 ms of sound)
// mixed from N looping voices, each resampled, panned and gain-staged, then limited. The device
// needs this well under 23 ms on its own thread.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/audio/mixer.h"

namespace {

void BM_MixDeviceBuffer(benchmark::State& state) {
  gs::Recipe recipe;
  recipe.name = "hum";
  recipe.length = 1.0f;
  recipe.layers.push_back({});
  auto clip = std::make_shared<const gs::ClipData>(recipe, 22050);
  clip->render();
  gs::Mixer mixer;
  const int voices = static_cast<int>(state.range(0));
  for (int v = 0; v < voices; ++v) {
    auto id = static_cast<uint32_t>(v + 1);
    mixer.setParams(id, 0.8f, 0.7f + 0.05f * v, false, true);
    mixer.setPlacement(id, v % 2 ? 0.6f : -0.4f, 0.5f);
    mixer.playMain(id, clip, true);
  }
  std::vector<float> out(1024 * 2);
  for (auto _ : state) {
    std::fill(out.begin(), out.end(), 0.0f);
    mixer.mix(out.data(), 1024, 44100);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_MixDeviceBuffer)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

}  // namespace
