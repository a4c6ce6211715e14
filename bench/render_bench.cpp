// Frame time of a 50 000-triangle town (static-batched houses, instanced trees and people) at
// 1280x720 with the sun's shadows on and off, with and without mirror views, under Xvfb with Mesa's software
// GL when there is no display. Run with LP_NUM_THREADS=2 to see a two-core machine.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/core/random.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_settings.h"
#include "platform/render/renderer.h"
#include "platform/render/static_batch.h"
#include "platform/render/virtual_display.h"
#include "platform/render/window.h"
#include "platform/scene/scene.h"

namespace gs {
namespace {

struct Town {
  // The window and renderer are made from the engine, so it comes first and outlives them.
  Engine engine;
  std::unique_ptr<Window> window;
  std::unique_ptr<Renderer> renderer;
  size_t triangles = 0;
};

// Adds one prop and counts its triangles. The turn comes from the position, so neighbours face
// different ways, yet a prop at the origin gets no turn: the ground and the roads rely on that, as
// the road points are already in town coordinates.
void add(Town& t, SceneObject* parent, MeshPtr mesh, Vec3 at, Vec3 size, Vec4 color) {
  auto* o = t.engine.createObject("Prop", parent);
  o->setLocalPosition(at);
  o->setLocalEulerDegrees(Vec3(0, at.x * 7 + at.z * 3, 0));
  auto* r = o->addComponent<MeshRenderer>();
  r->mesh = std::move(mesh);
  r->size = size;
  r->color = color;
  // Read through r->mesh, because the mesh parameter has been moved from.
  t.triangles += r->mesh->triangleCount();
}

void build(Town& t) {
  Engine& e = t.engine;
  e.createObject("Settings")->addComponent<RenderSettings>();
  e.createObject("Sun")->addComponent<Light>()->object().setLocalEulerDegrees(Vec3(40, 60, 0));
  auto* town = e.createObject("Town");
  auto box = mesh::primitive("box");
  add(t, town, mesh::primitive("plane"), Vec3(0), Vec3(600, 1, 600), Vec4(0.35f, 0.55f, 0.3f, 1));
  // Six roads, at z -100, -60 and so on to 100, lifted 0.01 so they do not flicker against the
  // ground plane.
  for (int z = -100; z <= 100; z += 40) {
    auto road = std::make_shared<MeshData>(mesh::road({Vec3(-150, 0.01f, z), Vec3(150, 0.01f, z)}));
    add(t, town, road, Vec3(0), Vec3(1), Vec4(1));
  }
  // 1200 houses in rows between the roads, merged into a few meshes.
  for (int i = 0; i < 1200; ++i) {
    // 20 rows of 60, odd rows pushed 6 further along z. House 61 is the second in row 1: x -135.2,
    // z -92 + 9 + 6 = -77.
    float x = -140.f + static_cast<float>(i % 60) * 4.8f,
          z = -92.f + static_cast<float>(i / 60) * 9.f + (i / 60 % 2) * 6;
    // Heights run from 3 to 11 in a repeating pattern; house 1 gets 3 + 37 % 9 = 4. Placing the
    // centre at h / 2 stands the house on the ground.
    float h = 3.f + static_cast<float>((i * 37) % 9);
    add(t, town, box, Vec3(x, h / 2, z), Vec3(4, h, 4.5f), Vec4(0.8f - (i % 5) * 0.06f, 0.7f, 0.6f, 1));
  }
  // Must follow the last prop added under town. The props below get no parent, which keeps them
  // out of the merge.
  staticBatch(*town);
  // Trees and people stay separate objects: drawn instanced, one call per mesh.
  auto trunk = mesh::primitive("cylinder"), crown = mesh::primitive("sphere"),
       person = mesh::primitive("capsule");
  for (int i = 0; i < 100; ++i) {
    // Four rows of 25, at z -98, -58, -18 and 22, each 2 beside a road.
    Vec3 at(-120.f + static_cast<float>(i % 25) * 10, 0, -98.f + static_cast<float>(i / 25) * 40);
    add(t, nullptr, trunk, at + Vec3(0, 1.5f, 0), Vec3(0.4f, 3, 0.4f), Vec4(0.45f, 0.3f, 0.2f, 1));
    add(t, nullptr, crown, at + Vec3(0, 4, 0), Vec3(3), Vec4(0.2f, 0.5f, 0.2f, 1));
  }
  for (int i = 0; i < 60; ++i)
    add(t, nullptr, person, Vec3(-60.f + static_cast<float>(i) * 2, 0.85f, -97.f), Vec3(0.5f, 0.85f, 0.5f),
        Vec4(0.3f, 0.35f, 0.2f, 1));
  auto* cam = e.createObject("MainCamera");
  cam->setPosition(Vec3(0, 12, -120));
  cam->setLocalEulerDegrees(Vec3(12, 0, 0));
  cam->addComponent<Camera>();
}

// Mirror views as the game draws them from a bus in the street (game/camera/MirrorViews): small
// texture cameras looking back, without shadows or rain, 150 m deep, each redrawn every third
// frame in turn. 1: the chase view's strip; 3: the cockpit's two wing mirrors and interior mirror.
void addMirrors(Town& t, int count) {
  struct Look {
    Vec3 at;
    float heading;
    int width, height;
    float fieldOfView;
  };
  const Look looks[] = {{{0, 3.4f, -5}, 180, 320, 55, 18},
                        {{-1.4f, 1.9f, 5}, 188, 112, 144, 34},
                        {{1.4f, 1.9f, 5}, 172, 112, 144, 34}};
  for (int i = 0; i < count && i < 3; ++i) {
    const Look& l = looks[count == 1 ? 0 : i];
    auto* o = t.engine.createObject("Mirror");
    o->setPosition(Vec3(0, 0, -60) + l.at);
    o->setLocalEulerDegrees(Vec3(4, l.heading, 0));
    auto* c = o->addComponent<Camera>();
    c->renderTargetId = 11 + i;
    c->renderTargetWidth = l.width;
    c->renderTargetHeight = l.height;
    c->fieldOfView = l.fieldOfView;
    c->nearClip = 0.1f;
    c->farClip = 150;
    c->shadows = false;
    c->rain = false;
    c->depth = -1;
    c->refreshInterval = 3;
    c->refreshPhase = i;
  }
}

VirtualDisplay& display() {
  // One display serves all the argument sets, started on first use.
  static VirtualDisplay d;
  return d;
}

void frameTime(benchmark::State& state) {
  if (!display().ok()) {
    state.SkipWithError(("no X server: " + display().error()).c_str());
    return;
  }
  Town t;
  WindowOptions o;
  o.width = 1280, o.height = 720;
  t.window = std::make_unique<Window>(t.engine, o);
  t.renderer = std::make_unique<Renderer>(t.engine, *t.window);
  t.renderer->setQualityLevel(state.range(0) ? 4 : 3);
  if (state.range(1)) t.renderer->setShadowMapSize(static_cast<int>(state.range(1)));
  build(t);
  addMirrors(t, static_cast<int>(state.range(2)));
  for (int i = 0; i < 5; ++i) t.engine.frame(1 / 60.f), t.window->swap();  // uploads and warm-up
  for (auto _ : state) {
    t.engine.frame(1 / 60.f);
    t.renderer->finish();
    t.window->swap();
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["sceneTriangles"] = static_cast<double>(t.triangles);
  state.counters["drawnTriangles"] = t.renderer->stats().triangles;
  state.counters["drawCalls"] = t.renderer->stats().drawCalls;
  state.counters["issueMs"] = t.renderer->stats().cpuMs;
  t.engine.clear();
  t.renderer.reset();
  t.window.reset();
}

// Arguments: the sun's shadows, the shadow map's size (0 the renderer's own choice), the mirror
// views drawn beside the window's view (0 none, 1 the chase view's strip, 3 the cockpit's).
BENCHMARK(frameTime)
    ->ArgNames({"shadows", "map", "mirrors"})
    ->Args({0, 2048, 0})
    ->Args({1, 2048, 0})
    ->Args({1, 1024, 0})
    ->Args({1, 0, 0})  // the renderer's own choice
    ->Args({0, 0, 0})
    ->Args({0, 0, 1})
    ->Args({0, 0, 3})
    ->Args({1, 0, 1})
    ->Args({1, 0, 3})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3);

}  // namespace
}  // namespace gs
