#include <cmath>

#include "tests/platform/ui/ui_fixture.h"

namespace gs::uitest {
namespace {

using UiLayout = UiFixture;

constexpr float kEps = 0.01f;

void expectNear(Vec2 a, Vec2 b, float eps = kEps) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
}

struct WindowCase {
  int w, h;
  float scale;  // sqrt of the width and height ratios at match 0.5
};

// Margins and sizes given in canvas units must all grow by the same canvas scale while the anchors
// follow the window's edges. At 800×600 the ratios are 0.625 and 0.833, the scale is about 0.722,
// and the pedal's margin of 20 becomes about 14.4 pixels.
TEST_F(UiLayout, ReferenceLayoutFitsEveryWindow) {
  // A bottom-right pedal, a top bar stretched across, a centred dialog.
  auto* pedal = box("Pedal", nullptr, {1, 0}, {-20, 20}, {160, 240}, {1, 0});
  auto* bar = engine.createObject("Bar", canvas);
  // In the last pair a positive x moves the right edge inwards, so the bar keeps 10 units free on
  // both sides and hangs 80 down from the top.
  rectOf(*bar).stretch({0, 1}, {1, 1}, {10, -80}, {10, 0});
  bar->addComponent<Image>();
  auto* dialog = box("Dialog", nullptr, {0.5f, 0.5f}, {0, 0}, {600, 400});
  for (WindowCase c : {WindowCase{1280, 720, 1},
                       {800, 600, std::sqrt(0.625f * (600 / 720.f))},
                       {2400, 1080, std::sqrt(1.875f * 1.5f)}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    ui.setScreenSize(c.w, c.h);
    float s = c.scale;
    EXPECT_NEAR(canvas->getComponent<Canvas>()->scaleFactor({c.w, c.h}), s, 1e-4f);
    auto p = *ui.screenRectOf(pedal);
    // With y down, max is the bottom-right corner, the one the pedal is anchored and pivoted on.
    expectNear(p.max, {c.w - 20 * s, c.h - 20 * s});
    expectNear(p.size(), Vec2(160, 240) * s);
    auto b = *ui.screenRectOf(bar);
    expectNear(b.min, {10 * s, 0});
    expectNear(b.max, {c.w - 10 * s, 80 * s});
    auto d = *ui.screenRectOf(dialog);
    expectNear(d.center(), {c.w / 2.f, c.h / 2.f});
    expectNear(d.size(), Vec2(600, 400) * s);
    EXPECT_LE(d.max.x, c.w);
    EXPECT_LE(d.max.y, c.h);
  }
}

// The player's UI scale grows every canvas; a canvas with a minimum room stops where its layout
// would no longer fit, and a node with a minimum content draws its children as large as fits.
TEST_F(UiLayout, TheUiScaleGrowsCanvasesAsFarAsTheirRoomAllows) {
  auto* c = canvas->getComponent<Canvas>();
  c->screenMatchMode = "expand";
  struct Case {
    Vec2 screen, room;
    float user, factor;
  } cases[] = {
      {{1280, 720}, {0, 0}, 1.5f, 1.5f},                 // no room given: the full scale
      {{1280, 720}, {1280, 720}, 1.5f, 1.0f},            // laid out for the whole reference: no growth
      {{1280, 720}, {1070, 600}, 1.5f, 1280 / 1070.0f},  // grows until the room's width is reached
      {{2560, 1080}, {1100, 480}, 1.5f, 1.5f},           // a wide window has room for more
      {{1280, 720}, {1280, 720}, 0.8f, 0.8f},            // smaller always fits
  };
  for (const Case& k : cases) {
    Canvas::setUserScale(k.user);
    c->minimumRoom = k.room;
    float base = std::min(k.screen.x / 1280, k.screen.y / 720);
    EXPECT_NEAR(c->scaleFactor(k.screen), base * k.factor, 1e-4f) << k.screen.x << "x" << k.screen.y;
  }
  c->minimumRoom = {0, 0};
  Canvas::setUserScale(1.5f);
  auto* dialog = engine.createObject("Dialog", canvas);
  rectOf(*dialog).stretch();
  rectOf(*dialog).minimumContent = {1200, 600};
  auto* panel = box("Panel", dialog, {0.5f, 0.5f}, {0, 0}, {1200, 600});
  ui.setScreenSize(1280, 720);
  auto r = *ui.screenRectOf(panel);
  expectNear(r.center(), {640, 360});
  expectNear(r.size(), {1280, 640}, 0.5f);  // 1200 x 600 units in a room of 853 x 480: as wide as the window

  Canvas::setUserScale(1);
  r = *ui.screenRectOf(panel);
  expectNear(r.size(), {1200, 600});  // room enough: drawn at its own size
}

TEST_F(UiLayout, MatchWidthOrHeightPicksTheAxis) {
  auto& cv = *canvas->getComponent<Canvas>();
  // At 0 only the width counts, 2560 / 1280 = 2; at 1 only the height, 720 / 720 = 1.
  cv.matchWidthOrHeight = 0;
  EXPECT_NEAR(cv.scaleFactor({2560, 720}), 2, 1e-5f);
  cv.matchWidthOrHeight = 1;
  EXPECT_NEAR(cv.scaleFactor({2560, 720}), 1, 1e-5f);
  // "expand" takes the smaller ratio whatever the blend: a 4:3 window keeps the reference's
  // width in canvas units, an ultra-wide one its height.
  const struct {
    const char* mode;
    float w, h, scale;
  } cases[] = {{"expand", 800, 600, 0.625f},
               {"expand", 2560, 1080, 1.5f},
               {"expand", 1280, 720, 1},
               {"shrink", 800, 600, 600 / 720.f},
               {"shrink", 2560, 1080, 2}};
  // The blend is still 1 from above, which alone would give 800×600 the height ratio 0.833.
  // Getting 0.625 shows that "expand" ignores it. "shrink" takes the larger ratio: 2 rather than
  // 1.5 at 2560×1080.
  for (const auto& c : cases) {
    cv.screenMatchMode = c.mode;
    EXPECT_NEAR(cv.scaleFactor({c.w, c.h}), c.scale, 1e-5f) << c.mode << " " << c.w << "x" << c.h;
  }
}

TEST_F(UiLayout, ChildrenPlaceInsideTheirParentWithPivots) {
  auto* panel = box("Panel", nullptr, {0, 0}, {100, 50}, {400, 200}, {0, 0});
  // Anchor and pivot are both the top-right corner. The panel reaches from (100, 50) to (500,
  // 250), so this box covers (460, 230) to (500, 250).
  auto* corner = box("Corner", panel, {1, 1}, {0, 0}, {40, 20}, {1, 1});
  auto* fill = engine.createObject("Fill", panel);  // no RectTransform: fills its parent
  fill->addComponent<Image>();
  expectNear(*ui.screenCenterOf(panel), px({300, 150}));
  auto r = *ui.screenRectOf(corner);
  // The window's min is the top-left corner, so it pairs the smaller canvas x with the larger
  // canvas y.
  expectNear(r.min, px({460, 250}));
  expectNear(r.max, px({500, 230}));
  auto f = *ui.screenRectOf(fill);
  expectNear(f.size(), {400, 200});
}

TEST_F(UiLayout, RotationAndScaleTurnAboutThePivot) {
  auto* wheel = box("Wheel", nullptr, {0.5f, 0.5f}, {0, 0}, {200, 100});
  wheel->setLocalEulerDegrees({0, 0, 90});
  // A quarter turn maps (x, y) to (-y, x), so (-100, -50) goes to (50, -100). The screen rectangle
  // is the box around the turned corners, hence 100×200 below.
  auto c = *ui.screenCornersOf(wheel);
  // Turned a quarter counter-clockwise: the bottom-left corner swings to the bottom-right.
  expectNear(c[0], centre({50, -100}), 0.05f);
  auto r = *ui.screenRectOf(wheel);
  expectNear(r.size(), {100, 200}, 0.05f);
  wheel->setLocalEulerDegrees({0, 0, 0});
  wheel->setLocalScale({0.8f, 0.8f, 0.8f});
  expectNear(ui.screenRectOf(wheel)->size(), {160, 80});
  expectNear(*ui.screenCenterOf(wheel), centre());
}

// An object has a place only while it is active and under an enabled canvas. Otherwise the result
// is empty, as it is for null, so callers must check it before dereferencing.
TEST_F(UiLayout, HiddenObjectsHaveNoPlace) {
  auto* a = box("A", nullptr, {0.5f, 0.5f}, {0, 0}, {10, 10});
  auto* loose = engine.createObject("Loose");
  EXPECT_TRUE(ui.screenCenterOf(a));
  a->setActive(false);
  EXPECT_FALSE(ui.screenCenterOf(a));
  EXPECT_FALSE(ui.screenCenterOf(loose));
  EXPECT_FALSE(ui.screenCenterOf(nullptr));
  a->setActive(true);
  canvas->getComponent<Canvas>()->setEnabled(false);
  EXPECT_FALSE(ui.screenCenterOf(a));
}

TEST_F(UiLayout, HitTestFindsTheTopmostTarget) {
  auto* back = box("Back", nullptr, {0.5f, 0.5f}, {0, 0}, {400, 400});
  auto* front = box("Front", nullptr, {0.5f, 0.5f}, {50, 0}, {100, 100});
  auto* child = box("Child", back, {0.5f, 0.5f}, {-100, 0}, {100, 100});
  // Made last and lying exactly over the child, so it would win the hit there if it were a raycast
  // target.
  auto* ghost = box("Ghost", nullptr, {0.5f, 0.5f}, {-100, 0}, {100, 100});
  ghost->getComponent<Image>()->raycastTarget = false;
  struct Case {
    Vec2 at;
    SceneObject* expected;
  };
  for (Case c : {Case{centre({50, 0}), front},
                 {centre({-100, 0}), child},
                 {centre({150, 150}), back},
                 {centre({300, 0}), nullptr}}) {
    EXPECT_EQ(ui.hitTest(c.at), c.expected) << c.at.x << "," << c.at.y;
  }
  front->setActive(false);
  EXPECT_EQ(ui.hitTest(centre({50, 0})), back);
}

TEST_F(UiLayout, HitTestFollowsRotationAndScale) {
  auto* diamond = box("Diamond", nullptr, {0.5f, 0.5f}, {0, 0}, {100, 100});
  diamond->setLocalEulerDegrees({0, 0, 45});
  // The turned square reaches 50 × √2, about 70.7, along each axis, so 65 is inside. At (45, 45)
  // the sum 90 is beyond that.
  EXPECT_EQ(ui.hitTest(centre({65, 0})), diamond);   // along a diagonal, inside the turned square
  EXPECT_EQ(ui.hitTest(centre({45, 45})), nullptr);  // a corner of the unturned square
  diamond->setLocalEulerDegrees({0, 0, 0});
  diamond->setLocalScale({0.5f, 0.5f, 1});
  // Half scale leaves 25 units on each side of the centre: 20 is inside, 30 outside.
  EXPECT_EQ(ui.hitTest(centre({20, 20})), diamond);
  EXPECT_EQ(ui.hitTest(centre({30, 0})), nullptr);
  // Scaled to nothing, the box has no area, so not even its exact centre may count as a hit.
  diamond->setLocalScale({0, 0, 1});
  EXPECT_EQ(ui.hitTest(centre()), nullptr);
}

// Sort order beats creation order between canvases: by age alone the box on the later canvas would
// be on top.
TEST_F(UiLayout, HigherSortOrderCanvasIsOnTop) {
  auto* dialogCanvas = engine.createObject("DialogCanvas");
  dialogCanvas->addComponent<Canvas>()->sortOrder = 5;
  auto* top = box("Top", dialogCanvas, {0.5f, 0.5f}, {0, 0}, {100, 100});
  auto* hudCanvas = engine.createObject("Hud");  // made later, but sorted below
  hudCanvas->addComponent<Canvas>()->sortOrder = 1;
  box("Under", hudCanvas, {0.5f, 0.5f}, {0, 0}, {100, 100});
  EXPECT_EQ(ui.hitTest(centre()), top);
}

}  // namespace
}  // namespace gs::uitest
