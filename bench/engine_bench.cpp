// One frame of the engine core with many components: the cost of the phases themselves.
#include <benchmark/benchmark.h>

#include "platform/scene/scene.h"

namespace {

// Does one cheap float step in each phase, so the time is mostly the engine's own walk over the
// components.
class Spinner : public gs::Component {
  GS_COMPONENT(Spinner)
 public:
  float angle = 0;
  void update() override { angle += 90.0f * gs::Time::deltaTime(); }
  void physicsStep() override { angle *= 0.999f; }
};
GS_REGISTER(Spinner)

void BM_FrameWithComponents(benchmark::State& state) {
  gs::Engine engine;
  const int n = static_cast<int>(state.range(0));
  // Ten spinners to a parent: 1000 makes 100 groups, so n should be a multiple of ten to match the
  // items counted below.
  for (int i = 0; i < n / 10; ++i) {
    auto* parent = engine.createObject("group");
    for (int k = 0; k < 10; ++k) engine.createObject("item", parent)->addComponent<Spinner>();
  }
  // Untimed, to keep the new components' first frame out of the figure.
  engine.frame(1.0f / 60.0f);
  for (auto _ : state) engine.frame(1.0f / 60.0f);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FrameWithComponents)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Never finishes; it wakes about every sixth frame (0.1 s at 60 a second).
gs::Routine ticker() {
  for (;;) co_await gs::waitSeconds(0.1);
}

void BM_FrameWithRoutines(benchmark::State& state) {
  gs::Engine engine;
  for (int i = 0; i < state.range(0); ++i)
    engine.createObject("r")->addComponent<Spinner>()->startRoutine(ticker());
  for (auto _ : state) engine.frame(1.0f / 60.0f);
}
BENCHMARK(BM_FrameWithRoutines)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
