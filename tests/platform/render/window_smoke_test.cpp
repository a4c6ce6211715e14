// Opens a real window (under Xvfb with Mesa's software GL when there is no display), draws a
// small lit scene and checks what came out.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/rain_effect.h"
#include "platform/render/render_settings.h"
#include "platform/render/renderer.h"
#include "platform/render/static_batch.h"
#include "platform/render/virtual_display.h"
#include "platform/render/window.h"
#include "platform/scene/scene.h"

namespace gs {
namespace {

// Started on the first call and shared by the tests in this process; the static outlives the
// windows opened on it.
VirtualDisplay& display() {
  static VirtualDisplay d;
  return d;
}

// The dimensions go into the renderer's size, so the object keeps its own scale. A null parent
// leaves the object outside the town and its batch.
MeshRenderer* prop(Engine& e, SceneObject* parent, const char* primitive, Vec3 at, Vec3 size, Vec4 color) {
  auto* o = e.createObject(primitive, parent);
  o->setLocalPosition(at);
  auto* r = o->addComponent<MeshRenderer>();
  r->primitive = primitive;
  r->size = size;
  r->color = color;
  return r;
}

// Ground, a bent road with markings, houses, a tree, a person, the sun, a route line, the main
// camera and a top-down minimap camera drawing into target 1.
void buildScene(Engine& e) {
  e.createObject("Settings")->addComponent<RenderSettings>();
  auto* sun = e.createObject("Sun");
  sun->setLocalEulerDegrees(Vec3(40, 60, 0));
  sun->addComponent<Light>();
  auto* town = e.createObject("Town");
  prop(e, town, "plane", Vec3(0), Vec3(400, 1, 400), Vec4(0.35f, 0.55f, 0.3f, 1));
  auto road =
      std::make_shared<MeshData>(mesh::road({Vec3(0, 0.01f, -40), Vec3(0, 0.01f, 30), Vec3(40, 0.01f, 60)}));
  auto* roadObj = e.createObject("Road", town);
  roadObj->addComponent<MeshRenderer>()->mesh = road;
  const Vec4 walls[] = {{0.85f, 0.75f, 0.6f, 1}, {0.7f, 0.45f, 0.35f, 1}, {0.8f, 0.8f, 0.75f, 1}};
  // Even houses stand at x = -12, odd ones at x = 12, 12 m apart along z. Heights repeat 4, 7, 10,
  // and half the height is used as y so that the base rests on the ground. For i = 4: z = 38, h =
  // 7, centre (-12, 3.5, 38).
  for (int i = 0; i < 6; ++i) {
    float z = -10.f + 12.f * static_cast<float>(i), h = 4.f + static_cast<float>(i % 3) * 3;
    prop(e, town, "box", Vec3(i % 2 ? 12 : -12, h / 2, z), Vec3(8, h, 9), walls[i % 3]);
  }
  // Batching has to follow the ground, road and houses, as it works on what the town holds at this
  // call. The tree, person and bus below are not under the town and stay separate.
  staticBatch(*town);
  prop(e, nullptr, "cylinder", Vec3(6, 1.5f, 8), Vec3(0.4f, 3, 0.4f), Vec4(0.45f, 0.3f, 0.2f, 1));
  prop(e, nullptr, "sphere", Vec3(6, 4, 8), Vec3(3), Vec4(0.2f, 0.5f, 0.2f, 1));
  prop(e, nullptr, "capsule", Vec3(-5, 0.85f, 6), Vec3(0.5f, 0.85f, 0.5f), Vec4(0.3f, 0.35f, 0.2f, 1));
  prop(e, nullptr, "box", Vec3(1.5f, 1.6f, 4), Vec3(2.5f, 3.2f, 11),
       Vec4(0.35f, 0.42f, 0.25f, 1));  // the bus
  auto* route = e.createObject("Route")->addComponent<LineRenderer>();
  route->flat = true;
  route->color = Vec4(1, 0.55f, 0.1f, 1);
  route->points = {Vec3(-1.5f, 0, -10), Vec3(-1.5f, 0, 28), Vec3(30, 0, 52)};
  auto* cam = e.createObject("MainCamera");
  cam->setPosition(Vec3(-4, 7, -22));
  cam->setLocalEulerDegrees(Vec3(14, 12, 0));
  cam->addComponent<Camera>();
  // Pitched 90 degrees, this camera looks straight down on x = 0, z = 10. The size of 40 is half
  // the height, so the square target spans 80 m: x from -40 to 40, z from -30 to 50.
  auto* mapCam = e.createObject("MinimapCamera");
  mapCam->setPosition(Vec3(0, 100, 10));
  mapCam->setLocalEulerDegrees(Vec3(90, 0, 0));
  auto* map = mapCam->addComponent<Camera>();
  map->orthographic = true;
  map->orthographicSize = 40;
  map->renderTargetId = 1;
  map->renderTargetWidth = map->renderTargetHeight = 256;
  map->clear = "color";
  map->fog = false;
}

// The minimap's texture as a 200 px square at the top-left of the window.
UiDrawList minimapUi() {
  UiDrawList ui;
  auto v = [&](float x, float y, float u, float w) {
    ui.vertices.push_back({Vec2(x, y), Vec2(u, w), Vec4(1)});
  };
  // Two triangles share the diagonal from (10, 10) to (210, 210). Texture v is 0 on the top edge,
  // as screen y grows downwards.
  v(10, 10, 0, 0), v(210, 10, 1, 0), v(210, 210, 1, 1);
  v(10, 10, 0, 0), v(210, 210, 1, 1), v(10, 210, 0, 1);
  UiBatch b;
  b.count = 6;
  b.renderTarget = 1;
  ui.batches.push_back(b);
  return ui;
}

// Channels are int so that failure messages print numbers; a uint8_t sent to a stream prints as a
// character.
struct Pixel {
  int r, g, b;
};
// Row 0 is the top of the picture and a pixel takes four bytes; x and y must lie inside the image.
Pixel at(const PixelImage& img, int x, int y) {
  const uint8_t* p = &img.rgba[(size_t(y) * img.width + x) * 4];
  return {p[0], p[1], p[2]};
}

double meanLuminance(const PixelImage& img) {
  double sum = 0;
  for (size_t i = 0; i < img.rgba.size(); i += 4)
    sum += 0.3 * img.rgba[i] + 0.59 * img.rgba[i + 1] + 0.11 * img.rgba[i + 2];
  return sum / (img.rgba.size() / 4.0);
}

// Looks at one pixel in seven and packs its red, green and blue into one key, so the result is a
// lower bound. A 960 by 540 frame gives 74058 samples.
size_t distinctColours(const PixelImage& img) {
  std::set<uint32_t> seen;
  for (size_t i = 0; i < img.rgba.size(); i += 4 * 7)
    seen.insert(uint32_t(img.rgba[i]) << 16 | uint32_t(img.rgba[i + 1]) << 8 | img.rgba[i + 2]);
  return seen.size();
}

// Gives a test a fresh engine with window, renderer, input and the built scene; frames() drives
// them together and returns the last picture. The engine is declared first because the others are
// built on it and must be destroyed before it.
class WindowSmoke : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip here leaves window and renderer null, and googletest still calls TearDown, which has
    // to work with both unset.
    if (!display().ok()) GTEST_SKIP() << "no X server could be started: " << display().error();
    WindowOptions o;
    o.width = 960, o.height = 540;
    window = std::make_unique<Window>(engine, o);
    renderer = std::make_unique<Renderer>(engine, *window);
    input.addSource(window.get());
    buildScene(engine);
  }
  void TearDown() override {
    // The objects go first, while the renderer and its GL context still exist; then the renderer,
    // which was built on the window, and the window last.
    engine.clear();
    renderer.reset();
    window.reset();
  }
  PixelImage frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(1 / 60.f);
    PixelImage img;
    // Pixels are read before the swap, because afterwards the contents of the back buffer are
    // undefined.
    EXPECT_TRUE(renderer->readPixels(img));
    window->swap();
    return img;
  }
  Engine engine;
  Input input{engine};
  std::unique_ptr<Window> window;
  std::unique_ptr<Renderer> renderer;
};

TEST_F(WindowSmoke, SceneRendersLitWithSkyAndMinimapAndWritesAPng) {
  UiDrawList ui = minimapUi();
  renderer->setUiSource([&] { return &ui; });
  renderer->setQualityLevel(4);
  PixelImage img = frames(3);
  ASSERT_EQ(img.width, window->drawableWidth());
  EXPECT_GT(distinctColours(img), 200u) << "the frame is blank or flat";
  Pixel sky = at(img, img.width / 2, 2);
  EXPECT_GT(sky.b, sky.r) << "the top of the frame should be sky";
  // This pixel lies 10 % across and 90 % down the map square, which is the ground at x = -32, z =
  // -22, clear of the road and the houses.
  Pixel map = at(img, 30, 190);
  EXPECT_GT(map.g, map.b + 20) << "the minimap square should show the grass from above";
  EXPECT_TRUE(renderer->stats().shadows);
  EXPECT_EQ(renderer->stats().glErrors, 0);
  EXPECT_EQ(renderer->stats().cameras, 2);
  EXPECT_LT(renderer->stats().drawCalls, 40);  // merged and instanced, not one per prop

  std::string path = (std::filesystem::path(::testing::TempDir()) / "render_smoke.png").string();
  // frames() has already swapped its last picture away, so new frames are drawn for the screenshot
  // to read.
  for (int i = 0; i < 2; ++i) engine.frame(1 / 60.f);
  ASSERT_TRUE(renderer->screenshot(path));
  PixelImage back;
  ASSERT_TRUE(readPng(path, back));
  EXPECT_EQ(back.width, img.width);
  EXPECT_EQ(back.height, img.height);
  EXPECT_GT(distinctColours(back), 200u);
}

TEST_F(WindowSmoke, QualityFourDrawsShadowsAndThreeDoesNot) {
  renderer->setQualityLevel(3);
  PixelImage flat = frames(2);
  EXPECT_FALSE(renderer->stats().shadows);
  renderer->setQualityLevel(4);
  PixelImage shaded = frames(2);
  writePng(::testing::TempDir() + "render_flat.png", flat);
  writePng(::testing::TempDir() + "render_shaded.png", shaded);
  EXPECT_TRUE(renderer->stats().shadows);
  EXPECT_LT(meanLuminance(shaded), meanLuminance(flat) - 1) << "shadows should darken part of the frame";
  // The light's own switch turns them off too.
  engine.findObjectOfType<Light>()->shadows = false;
  frames(1);
  EXPECT_FALSE(renderer->stats().shadows);
}

// A near form drawn within a distance and a far form drawn beyond it, on the same bounds: exactly
// one of them shows at any distance, and a map seen from above (orthographic) shows the far one.
TEST_F(WindowSmoke, ANearAndAFarFormShowOneAtATimeByDistance) {
  const Vec3 spot(0, 2, -8);
  MeshRenderer* near = prop(engine, nullptr, "box", spot, Vec3(3), Vec4(0.9f, 0.1f, 0.1f, 1));
  MeshRenderer* far = prop(engine, nullptr, "box", spot, Vec3(3), Vec4(0.1f, 0.1f, 0.9f, 1));
  engine.findObjectOfType<Light>()->shadows = false;
  auto* cam = engine.find("MainCamera")->getComponent<Camera>();
  // Projects a world point to its pixel. Dividing by w gives -1 to 1 on both axes, and y is
  // flipped because image rows count downwards: (0, 0) in a 960 by 540 frame becomes (480, 270).
  // The point must be in view.
  auto pixelOf = [&](const PixelImage& img, Vec3 p) {
    Mat4 vp = cam->projectionMatrix(float(img.width) / float(img.height)) * cam->viewMatrix();
    Vec4 c = vp * Vec4(p, 1);
    return at(img, int((c.x / c.w * 0.5f + 0.5f) * float(img.width)),
              int((0.5f - c.y / c.w * 0.5f) * float(img.height)));
  };
  // The distance is taken to the surface of the bounding sphere, so the mesh's radius times the
  // size, 3, comes off the centre distance of about 15.4 m. The last two cases set the limit 1 cm
  // either side of this gap; measuring to the centre would fail them.
  const float gap = glm::length(spot - cam->object().position()) - near->meshData()->boundsRadius() * 3;
  struct Case {
    float distance;
    bool nearShows;
  } cases[] = {{gap + 1, true}, {gap - 0.01f, false}, {gap + 0.01f, true}};
  for (const Case& c : cases) {
    near->maxDistance = far->minDistance = c.distance;
    Pixel p = pixelOf(frames(2), spot);
    EXPECT_EQ(p.r > p.b, c.nearShows) << "at " << c.distance << " m: " << p.r << " " << p.b;
    EXPECT_GT(std::max(p.r, p.b), 100) << "neither form shows at " << c.distance << " m";
  }
  // The minimap looks down from 100 m: near enough for the near form, yet it shows the far one.
  near->maxDistance = far->minDistance = 500;
  UiDrawList ui = minimapUi();
  renderer->setUiSource([&] { return &ui; });
  PixelImage img = frames(3);
  // The square shows 80 m in 200 px, 2.5 px per metre, with x = 0, z = 10 at pixel (110, 110). The
  // spot at z = -8 is 18 m, or 45 px, further down: (110, 155).
  Pixel map = at(img, 10 + int(100 + spot.x / 40 * 100), 10 + int(100 - (spot.z - 10) / 40 * 100));
  EXPECT_GT(map.b, map.r) << map.r << " " << map.b;
}

// The 3D view drawn at half the resolution reaches the window upscaled under the UI: the fog
// turned on with it shows, where a frame left over in the window would not.
TEST_F(WindowSmoke, AHalfScaleViewReachesTheWindow) {
  renderer->setRenderScale(1);
  PixelImage clear = frames(2);
  renderer->setRenderScale(0.5f);
  engine.findObjectOfType<RenderSettings>()->fogDensity = 0.05f;
  PixelImage half = frames(2);
  EXPECT_FLOAT_EQ(renderer->renderScale(), 0.5f);
  EXPECT_EQ(renderer->stats().glErrors, 0);
  ASSERT_EQ(half.width, clear.width);
  size_t changed = 0;
  // Counts pixels whose red differs; more than a tenth must, which is 51840 in a 960 by 540 frame.
  // Both images are indexed by one counter, hence the check of their widths.
  for (size_t i = 0; i < clear.rgba.size(); i += 4) changed += clear.rgba[i] != half.rgba[i];
  EXPECT_GT(changed, clear.rgba.size() / 4 / 10) << "the scaled, foggy view did not reach the window";
  EXPECT_GT(at(half, half.width / 2, 2).b, at(half, half.width / 2, 2).r) << "sky at the top";
}

TEST_F(WindowSmoke, RainAndFogChangeTheFrame) {
  PixelImage dry = frames(2);
  engine.createObject("Rain")->addComponent<RainEffect>();
  PixelImage wet = frames(2);
  size_t changed = 0;
  for (size_t i = 0; i < dry.rgba.size(); i += 4) changed += dry.rgba[i] != wet.rgba[i];
  EXPECT_GT(changed, 1000u) << "rain streaks should cover part of the view";
  EXPECT_EQ(renderer->stats().glErrors, 0);
  engine.findObjectOfType<RenderSettings>()->fogDensity = 0.05f;
  PixelImage foggy = frames(1);
  Pixel road = at(foggy, foggy.width / 2, foggy.height * 3 / 4),
        fog = at(foggy, foggy.width / 2, foggy.height / 3);
  EXPECT_GT(fog.b, road.b) << "distant parts should fade towards the fog colour";
}

TEST_F(WindowSmoke, UiTexturesUploadAgainWhenTheirVersionChanges) {
  UiTexture tex;
  tex.width = tex.height = 2;
  tex.rgba.assign(16, 0);
  // One opaque colour fills the texture, so filtering between texels cannot alter the exact values
  // tested below; the raised version marks the pixels as changed.
  auto paint = [&](uint8_t r, uint8_t g, uint8_t b) {
    for (size_t i = 0; i < tex.rgba.size(); i += 4)
      tex.rgba[i] = r, tex.rgba[i + 1] = g, tex.rgba[i + 2] = b, tex.rgba[i + 3] = 255;
    tex.version++;
  };
  UiDrawList ui = minimapUi();
  ui.batches[0].renderTarget = -1;
  ui.batches[0].texture = 0;
  ui.textures.push_back(&tex);
  renderer->setUiSource([&] { return &ui; });
  paint(255, 0, 0);
  Pixel red = at(frames(1), 110, 110);
  EXPECT_EQ(red.r, 255);
  EXPECT_EQ(red.b, 0);
  paint(0, 0, 255);
  Pixel blue = at(frames(1), 110, 110);
  EXPECT_EQ(blue.r, 0);
  EXPECT_EQ(blue.b, 255);
  EXPECT_EQ(renderer->stats().glErrors, 0);
  // A batch without a texture is its vertices' plain colour.
  ui.batches[0].texture = -1;
  for (auto& v : ui.vertices) v.color = Vec4(0, 1, 0, 1);
  // The vertices and the batch belong to the list and not to a texture, so the list's own version
  // is raised.
  ui.version++;
  Pixel green = at(frames(1), 110, 110);
  EXPECT_EQ(green.r, 0);
  EXPECT_EQ(green.g, 255);
  ui.batches[0].texture = 0;
  // Vertex alpha blends the texture over the scene.
  for (auto& v : ui.vertices) v.color = Vec4(1, 1, 1, 0.5f);
  ui.version++;  // a list made again says so
  // The texture is still blue, so at alpha 0.5 it gives 127.5 of blue plus half of the scene's,
  // hence the bound of 127. Its red is 0, so red above 20 has to come from the scene behind.
  Pixel half = at(frames(1), 110, 110);
  EXPECT_GT(half.r, 20);
  EXPECT_GE(half.b, 127);
  EXPECT_LT(half.b, 255);
}

// The shaders stay within OpenGL ES 3.0, so a phone build is a port and not a rewrite.
TEST(WindowSmokeEs, TheSameSceneDrawsOnAnEs3Context) {
  if (!display().ok()) GTEST_SKIP() << "no X server could be started: " << display().error();
  Engine engine;
  WindowOptions o;
  o.width = 320, o.height = 180, o.gles = true;
  // Declared outside the try block so that the window outlives it. An exception while opening
  // skips the test instead of failing it.
  std::unique_ptr<Window> window;
  try {
    window = std::make_unique<Window>(engine, o);
  } catch (const std::exception& e) {
    GTEST_SKIP() << "this GL offers no ES 3.0 context: " << e.what();
  }
  {
    // The inner scope ends the renderer before the window it draws into, and the objects are
    // cleared while both still exist.
    Renderer renderer(engine, *window);  // compiles every shader for ES 3.0
    EXPECT_NE(renderer.glDescription().find("OpenGL ES"), std::string::npos) << renderer.glDescription();
    buildScene(engine);
    renderer.setQualityLevel(4);
    engine.createObject("Rain")->addComponent<RainEffect>();
    for (int i = 0; i < 2; ++i) engine.frame(1 / 60.f);
    EXPECT_EQ(renderer.stats().glErrors, 0);
    PixelImage img;
    ASSERT_TRUE(renderer.readPixels(img));
    EXPECT_GT(distinctColours(img), 100u);
    engine.clear();
  }
}

// The window's side of input: SDL's events arrive in Input under the game's names.
TEST_F(WindowSmoke, SdlEventsReachInputAsKeysPointersAndQuit) {
  // SDL_PushEvent copies the event into its queue, so one variable can be refilled and pushed
  // again.
  auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_ESCAPE;
  push(e);
  e.key.keysym.sym = SDLK_RETURN;
  push(e);
  // SDL_Event is a union: without clearing, bytes of the key event would show through in the mouse
  // event.
  e = {};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 120, e.button.y = 40;
  push(e);
  e = {};
  e.type = SDL_FINGERDOWN;
  e.tfinger.fingerId = 77;
  e.tfinger.x = 0.5f, e.tfinger.y = 0.25f;
  push(e);
  frames(1);
  EXPECT_TRUE(input.backKeyDown());
  EXPECT_TRUE(input.keyDown("Return"));
  ASSERT_FALSE(input.pointerEvents().empty());
  // The mouse is pointer 0, and the finger that SDL calls 77 arrives as 1. No release was pushed,
  // so both count as held.
  EXPECT_EQ(input.pointerEvents().front().id, 0);
  EXPECT_EQ(input.pointerEvents().front().position, Vec2(120, 40));
  EXPECT_EQ(input.pointersHeld().count(0), 1u);
  ASSERT_EQ(input.pointersHeld().count(1), 1u);
  EXPECT_EQ(input.pointersHeld().at(1), Vec2(window->width() * 0.5f, window->height() * 0.25f));
  EXPECT_FALSE(engine.quitRequested);
  e = {};
  e.type = SDL_QUIT;
  push(e);
  frames(1);
  EXPECT_TRUE(engine.quitRequested);
}

TEST_F(WindowSmoke, FullscreenShortcutsFocusLossAndHoverReachInput) {
  auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_F11;
  push(e);
  frames(1);
  EXPECT_TRUE(window->fullscreen());
  EXPECT_FALSE(input.keyDown("F11"));
  e.key.keysym.sym = SDLK_RETURN;
  // Alt makes this Return the fullscreen shortcut; the plain Return in the test above reaches the
  // game as a key.
  e.key.keysym.mod = KMOD_LALT;
  push(e);
  frames(1);
  EXPECT_FALSE(window->fullscreen()) << "Alt+Return switches back";
  EXPECT_FALSE(input.keyDown("Return")) << "and is no Return for the game";
  EXPECT_EQ(window->placement().width, 960) << "the windowed size is kept through fullscreen";
  e = {};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  push(e);
  e = {};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = 30, e.motion.y = 40;
  push(e);
  frames(1);
  EXPECT_TRUE(input.focusLost());
  EXPECT_TRUE(input.hoverPosition()) << "the X server's own pointer may have moved it since";
  EXPECT_TRUE(input.pointerEvents().empty()) << "hovering is no drag";
}

}  // namespace
}  // namespace gs
