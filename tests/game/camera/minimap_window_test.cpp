// The minimap as the player sees it, through the real UI path in a window: the top-down camera
// over the bus draws into its texture, a HUD image shows that texture, and what lies ahead of the
// bus must appear above the bus's arrow and what lies to its right, to the right. Named with the
// window tests, which the sanitizer run leaves out for the system GL libraries' own leaks.
#include <gtest/gtest.h>

#include <memory>

#include "game/camera/MiniMap.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/renderer.h"
#include "platform/render/virtual_display.h"
#include "platform/render/window.h"
#include "platform/scene/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_system.h"

namespace gs {
namespace {

VirtualDisplay& display() {
  static VirtualDisplay d;
  return d;
}

void box(Engine& e, const char* name, Vec3 at, Vec3 size, Vec4 color) {
  auto* o = e.createObject(name);
  o->setPosition(at);
  auto* r = o->addComponent<MeshRenderer>();
  r->primitive = "box";
  r->size = size;
  r->color = color;
}

struct Pixel {
  int r, g, b;
};
Pixel at(const PixelImage& img, Vec2 p) {
  const uint8_t* q = &img.rgba[(size_t(p.y) * img.width + size_t(p.x)) * 4];
  return {q[0], q[1], q[2]};
}

// Window pixels (y down, as readPixels returns them) of the brightest red and blue in a rect.
struct Found {
  Vec2 red{-1}, blue{-1};
};
Found findBoxes(const PixelImage& img, const UiRect& r, int height) {
  Found f;
  int bestR = 0, bestB = 0;
  for (int y = int(height - r.max.y); y < int(height - r.min.y); ++y)
    for (int x = int(r.min.x); x < int(r.max.x); ++x) {
      Pixel p = at(img, {float(x), float(y)});
      if (p.r - p.g - p.b > bestR) bestR = p.r - p.g - p.b, f.red = {float(x), float(y)};
      if (p.b - p.r - p.g > bestB) bestB = p.b - p.r - p.g, f.blue = {float(x), float(y)};
    }
  return f;
}

TEST(WindowSmokeMinimap, WhatIsAheadOfTheBusIsDrawnAboveItAndWhatIsRightToTheRight) {
  if (!display().ok()) GTEST_SKIP() << "no X server could be started: " << display().error();
  Engine engine;
  WindowOptions o;
  o.width = 640, o.height = 360;
  auto window = std::make_unique<Window>(engine, o);
  auto renderer = std::make_unique<Renderer>(engine, *window);
  auto ui = std::make_unique<UiSystem>(engine);
  ui->setScreenSize(window->drawableWidth(), window->drawableHeight());
  renderer->setUiSource([&] { return &ui->buildDrawList(); });

  box(engine, "Ground", {0, -0.5f, 0}, {400, 1, 400}, {0.4f, 0.4f, 0.4f, 1});
  // A bus turned to an odd heading, so a map that ignored the heading would fail too.
  auto* bus = engine.createObject("Bus");
  bus->setPosition({20, 0, -10});
  bus->setLocalEulerDegrees({0, 35, 0});
  box(engine, "Ahead", bus->position() + bus->forward() * 25.f, {6, 2, 6}, {1, 0, 0, 1});
  box(engine, "Right", bus->position() + bus->right() * 25.f, {6, 2, 6}, {0, 0, 1, 1});
  auto* main = engine.createObject("Main");
  main->setPosition({0, 50, -200});
  main->addComponent<Camera>();
  auto* mapCam = engine.createObject("MinimapCamera");
  auto* cam = mapCam->addComponent<Camera>();
  cam->orthographic = true;
  cam->orthographicSize = 40;
  cam->renderTargetId = 1;
  cam->renderTargetWidth = cam->renderTargetHeight = 256;
  cam->clear = "color";
  cam->fog = false;
  auto* mini = mapCam->addComponent<MiniMap>();
  mini->target = bus;
  mini->height = 100;

  auto* canvas = engine.createObject("Canvas");
  canvas->addComponent<Canvas>();
  auto* map = engine.createObject("Map", canvas);
  map->addComponent<RectTransform>()->place({0.5f, 0.5f}, {0, 0}, {300, 300});
  auto* img = map->addComponent<Image>();
  img->renderTarget = 1;

  for (int i = 0; i < 3; ++i) engine.frame(1 / 60.f);
  PixelImage shot;
  ASSERT_TRUE(renderer->readPixels(shot));
  auto rect = ui->screenRectOf(map);
  ASSERT_TRUE(rect.has_value());
  Vec2 centre{(rect->min.x + rect->max.x) / 2, window->drawableHeight() - (rect->min.y + rect->max.y) / 2};
  Found f = findBoxes(shot, *rect, window->drawableHeight());
  ASSERT_GE(f.red.x, 0) << "the box ahead is on the map";
  ASSERT_GE(f.blue.x, 0) << "the box to the right is on the map";
  EXPECT_LT(f.red.y, centre.y - 40) << "ahead is drawn above the bus";
  EXPECT_NEAR(f.red.x, centre.x, 12) << "straight ahead";
  EXPECT_GT(f.blue.x, centre.x + 40) << "right is drawn to the right";
  EXPECT_NEAR(f.blue.y, centre.y, 12);
  engine.clear();
  ui.reset();
  renderer.reset();
  window.reset();
}

}  // namespace
}  // namespace gs
