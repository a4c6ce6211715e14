// Every screen at every UI scale: the HUD, its dialogs and the menus, laid out on windows of
// 1280x720 and up, keep everything on the screen, and no two things that stand apart at 100 %
// run into each other at 125 % or 150 %. The views behind the bus (the mirrors and the rear view)
// cover nothing at any scale, 100 % too: not a control, not a panel, not a warning.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "game/state/Keys.h"
#include "platform/io/scene_file.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_layout.h"

namespace gs::test {
namespace {

// One screen: a scene file and the objects shown on top of what it shows at first.
// A dialog covers what lies under it: its own parts are checked against each other. What lies
// under a `clear` path runs into nothing at any scale.
struct View {
  const char* name;
  const char* scene;
  std::vector<const char*> show;
  std::vector<const char*> hide = {};
  const char* modal = nullptr;
  std::vector<const char*> clear = {};
};

constexpr const char* kMirrors = "Canvas/Hud/Mirrors";
constexpr const char* kButtons = "Canvas/Hud/Controls/SteerButtons";
constexpr const char* kWheel = "Canvas/Hud/Controls/SteeringWheel";
constexpr const char* kStrip = "Canvas/Hud/Mirrors/Strip";
constexpr const char* kLeft = "Canvas/Hud/Mirrors/Left";
constexpr const char* kRight = "Canvas/Hud/Mirrors/Right";
constexpr const char* kInterior = "Canvas/Hud/Mirrors/Interior";
constexpr const char* kRear = "Canvas/Hud/Mirrors/Rear";
// The warnings the HUD may show while the bus drives or reverses. (The manual gearbox's gear
// selector is up in every driving view.)
constexpr const char* kWrongWay = "Canvas/TurnAround";
constexpr const char* kHitWarning = "Canvas/WarningText";
constexpr const char* kResetNotice = "Canvas/Hud/ResetNotice";
constexpr const char* kParkingBar = "Canvas/ParkingBar";

const View kViews[] = {
    {"start-up", "startup.json", {}},
    {"main menu", "mainmenu.json", {}},
    {"exit dialog", "mainmenu.json", {"Canvas/ExitDialog"}, {}, "Canvas/ExitDialog"},
    {"settings", "mainmenu.json", {"Canvas/SettingsDialog"}, {}, "Canvas/SettingsDialog"},
    {"controls", "mainmenu.json", {"Canvas/ControlsScreen"}, {}, "Canvas/ControlsScreen"},
    {"about", "mainmenu.json", {"Canvas/AboutScreen"}, {}, "Canvas/AboutScreen"},
    {"mode selection", "modeselection.json", {}},
    {"level selection", "levelselection.json", {}},
    {"garage", "vehicleselection.json", {}},
    {"driving, buttons", "gameplay.json", {"Canvas/Hud/Controls/SteerButtons"}},
    {"driving, wheel", "gameplay.json", {"Canvas/Hud/Controls/SteeringWheel"}},
    {"chase view's mirror strip, buttons", "gameplay.json", {kButtons, kStrip}, {}, nullptr, {kMirrors}},
    {"chase view's mirror strip, wheel", "gameplay.json", {kWheel, kStrip}, {}, nullptr, {kMirrors}},
    {"cockpit's mirrors, buttons",
     "gameplay.json",
     {kButtons, kLeft, kRight, kInterior},
     {},
     nullptr,
     {kMirrors}},
    {"cockpit's mirrors, wheel",
     "gameplay.json",
     {kWheel, kLeft, kRight, kInterior},
     {},
     nullptr,
     {kMirrors}},
    {"reversing in the chase view, with warnings",
     "gameplay.json",
     {kButtons, kRear, kWrongWay, kHitWarning, kResetNotice, kParkingBar},
     {},
     nullptr,
     {kMirrors}},
    {"reversing in the cockpit, with warnings",
     "gameplay.json",
     {kWheel, kLeft, kRight, kRear, kWrongWay, kHitWarning, kResetNotice, kParkingBar},
     {},
     nullptr,
     {kMirrors}},
    {"at a bay",
     "gameplay.json",
     {"Canvas/Hud/Door", "Canvas/ParkingBar", "Canvas/SpeedUpPassengers"},
     {"Canvas/Hud/Controls"}},
    {"full map", "gameplay.json", {"Canvas/MapHint", "Canvas/MapClose"}, {"Canvas/Hud"}},
    {"objective", "gameplay.json", {"Canvas/ObjectiveDialog"}, {}, "Canvas/ObjectiveDialog"},
    {"controls choice", "gameplay.json", {"Canvas/ControlDialog"}, {}, "Canvas/ControlDialog"},
    {"pause", "gameplay.json", {"Canvas/PauseDialog"}, {}, "Canvas/PauseDialog"},
    {"low fuel", "gameplay.json", {"Canvas/FuelDialog"}, {}, "Canvas/FuelDialog"},
    {"level complete",
     "gameplay.json",
     {"Canvas/LevelComplete", "Canvas/LevelComplete/Panel/Score", "Canvas/LevelComplete/Panel/Score/NewBest"},
     {},
     "Canvas/LevelComplete"},
    {"level failed", "gameplay.json", {"Canvas/LevelFailed"}, {}, "Canvas/LevelFailed"},
    {"rate us", "gameplay.json", {"Canvas/RateUs"}, {}, "Canvas/RateUs"},
};

struct Drawn {
  SceneObject* object;
  UiRect bounds;  // window pixels, y down
};

// What is stretched across the whole width of its canvas (or of such a backdrop) is a backdrop:
// a dimmer, a shade, a layer; things stand on it.
bool backdrop(const SceneObject& o) {
  auto* rt = o.getComponent<RectTransform>();
  if (!rt || !o.parent() || rt->anchorMin.x != 0 || rt->anchorMax.x != 1) return false;
  return o.parent()->getComponent<Canvas>() || backdrop(*o.parent());
}

bool drawn(const SceneObject& o) {
  if (backdrop(o)) return false;
  if (auto* img = o.getComponent<Image>(); img && img->enabled() && img->color.a > 0.01f) return true;
  auto* t = o.getComponent<Text>();
  return t && t->enabled() && !t->text.empty();
}

std::vector<Drawn> layout(Engine& engine, Vec2 screen) {
  std::vector<Drawn> out;
  for (const UiNode& n : layoutAll(engine, screen)) {
    if (!drawn(*n.object)) continue;
    std::array<Vec2, 4> c = corners(n.rect);
    for (Vec2& p : c) p = n.toScreen.apply(p);
    out.push_back({n.object, boundsOf(c)});
  }
  return out;
}

float overlap(const UiRect& a, const UiRect& b) {
  Vec2 lo = glm::max(a.min, b.min), hi = glm::min(a.max, b.max);
  return std::max(0.0f, hi.x - lo.x) * std::max(0.0f, hi.y - lo.y);
}

bool inside(const UiRect& r, Vec2 screen) {
  return r.min.x >= -1 && r.min.y >= -1 && r.max.x <= screen.x + 1 && r.max.y <= screen.y + 1;
}

bool under(const SceneObject* o, const std::vector<const char*>& paths) {
  const std::string path = o->path();
  for (const char* p : paths)
    if (path.rfind(p, 0) == 0 && (path.size() == std::strlen(p) || path[std::strlen(p)] == '/')) return true;
  return false;
}

bool related(const SceneObject* a, const SceneObject* b) {
  for (const SceneObject* p = a; p; p = p->parent())
    if (p == b) return true;
  for (const SceneObject* p = b; p; p = p->parent())
    if (p == a) return true;
  return false;
}

// What goes wrong on this screen at this scale compared with 100 %: things leaving the screen and
// things running into each other (at most a few, named by their paths).
std::vector<std::string> faults(Engine& engine, const View& view, Vec2 screen, float scale) {
  const SceneObject* modal = view.modal ? engine.find(view.modal, true) : nullptr;
  auto checked = [&](const SceneObject* o) { return !modal || related(o, modal); };
  Canvas::setUserScale(1);
  const std::vector<Drawn> base = layout(engine, screen);
  Canvas::setUserScale(scale);
  const std::vector<Drawn> now = layout(engine, screen);
  Canvas::setUserScale(1);
  std::vector<std::string> out;
  if (now.size() != base.size()) return {"the layout changed what it shows"};
  for (size_t i = 0; i < now.size() && out.size() < 5; ++i) {
    if (!checked(now[i].object)) continue;
    const bool clear = under(now[i].object, view.clear);
    if ((clear || inside(base[i].bounds, screen)) && !inside(now[i].bounds, screen))
      out.push_back(now[i].object->path() + " leaves the screen");
    for (size_t j = i + 1; j < now.size() && out.size() < 5; ++j) {
      if (related(now[i].object, now[j].object) || !checked(now[j].object)) continue;
      const bool apart =
          clear || under(now[j].object, view.clear) || overlap(base[i].bounds, base[j].bounds) <= 1;
      if (apart && overlap(now[i].bounds, now[j].bounds) > 1)
        out.push_back(now[i].object->path() + " runs into " + now[j].object->path());
    }
  }
  return out;
}

void build(Engine& engine, const View& view) {
  SceneFile::load(std::string(GS_CONTENT_DIR) + "/scenes/" + view.scene).build(engine);
  for (const char* path : view.show)
    if (auto* o = engine.find(path, true)) o->setActive(true);
  for (const char* path : view.hide)
    if (auto* o = engine.find(path, true)) o->setActive(false);
}

const Vec2 kScreens[] = {{1280, 720}, {1600, 900}, {1920, 1080}, {2560, 1080}, {1280, 1024}, {1280, 800}};

struct UiScaleTest : ::testing::Test {
  void TearDown() override { Canvas::setUserScale(1); }
};

TEST_F(UiScaleTest, NothingRunsIntoAnythingOrOffTheScreenAtAnyScale) {
  for (const View& view : kViews) {
    Engine engine;
    build(engine, view);
    for (Vec2 screen : kScreens)
      for (float scale : Keys::uiScales)
        for (const std::string& fault : faults(engine, view, screen, scale))
          ADD_FAILURE() << view.name << " at " << screen.x << "x" << screen.y << ", " << scale * 100
                        << " %: " << fault;
  }
}

}  // namespace
}  // namespace gs::test
