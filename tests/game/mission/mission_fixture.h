/*
 * Builds the scene the bus tests act on and gives them the moves to play a stop. SetUp resets
 * static state that outlives a test, creates the objects, wires their pointers and runs one frame.
 * From then on a test turns the bus with face, reports contacts with stayOn or direct handler
 * calls, and lets time pass with frames or seconds; park joins these into one completed bay. The
 * helpers never move the bus, so where it stands plays no part in them.
 */
#pragma once
// A small level built in code for the bus mission: the controls, outcome, timer and vehicle
// manager; one bus with doors and a "passengers" child; a level with a first bay and, inside its
// next objective, a second bay; the mission's HUD pieces; a fresh in-memory store.
#include <gtest/gtest.h>

#include "game/camera/GPSSystem.h"
#include "game/mission/BusWorking.h"
#include "game/play/GameCompleteScript.h"
#include "game/play/GameControl.h"
#include "game/play/LevelManager.h"
#include "game/play/TimeerScript.h"
#include "game/play/VehicleManager.h"
#include "game/state/Constants.h"
#include "game/state/Keys.h"
#include "platform/anim/animator.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"

namespace gs::test {

// Makes a controller with one state and the given bool parameters, all false at first. The state's
// length in seconds sets how long timed actions last in the tests, such as a salute or the fuel
// panel opening.
inline AnimatorController boolController(std::vector<std::string> params, float length = 1) {
  AnimatorController c;
  for (auto& p : params) c.parameters.push_back({p, false});
  AnimState s;
  s.name = "idle";
  s.length = length;
  c.states.push_back(s);
  return c;
}

// Returns the Animator so that a caller can set a starting flag at once, as SetUp does for the
// sun's islight.
inline Animator* animated(SceneObject* o, std::vector<std::string> params, float length = 1) {
  auto* a = o->addComponent<Animator>();
  a->setController(boolController(std::move(params), length));
  return a;
}

// Holds plain pointers to objects in the scene. Completing the bay removes its corner group, so
// the corners must not be passed to stayOn after that.
struct Bay {
  SceneObject* obj = nullptr;
  SceneObject* corners[4] = {};
  SceneObject* marker = nullptr;
  SceneObject* group = nullptr;  // the waiting group for bus model 0
};

struct MissionFixture : ::testing::Test {
  Engine engine;
  SceneObject *bus, *doors, *onBoard, *level, *next;
  SceneObject *bar, *turnAround, *warning, *controls, *miniMap, *doorButton, *rainFx, *sun, *fuelPanel;
  SceneObject *completeDialog, *failDialog;
  BusWorking* work = nullptr;
  RigidBody* body = nullptr;
  GameControl* control = nullptr;
  GameCompleteScript* outcome = nullptr;
  TimeerScript* timer = nullptr;
  GPSSystem* gps = nullptr;
  Bay first, second;

  SceneObject* hud(const char* name, bool shown = false) {
    auto* o = engine.createObject(name);
    o->setActive(shown);
    return o;
  }

  // Puts `waiting` tagged passengers in the group, which starts hidden, so a group that shows
  // after a stop was switched on by the stop. Tests rely on the bay having exactly three children:
  // Corners, Marker and passengers.
  Bay makeBay(SceneObject* parent, const std::string& name, const Vec3& at, int waiting) {
    Bay b;
    b.obj = engine.createObject(name, parent);
    b.obj->setTag("checkdirection");
    b.obj->setPosition(at);
    b.obj->addComponent<BoxCollider>()->isTrigger = true;
    auto* group = engine.createObject("Corners", b.obj);
    for (int i = 0; i < 4; ++i) {
      b.corners[i] = engine.createObject("park" + std::to_string(i + 1), group);
      b.corners[i]->setTag("park" + std::to_string(i + 1));
    }
    b.marker = engine.createObject("Marker", b.obj);
    auto* holder = engine.createObject("passengers", b.obj);
    b.group = engine.createObject("Group0", holder);
    for (int i = 0; i < waiting; ++i)
      engine.createObject(std::string("P").append(std::to_string(i)), b.group)->setTag("passenger");
    b.group->setActive(false);
    return b;
  }

  void SetUp() override {
    Prefs::useMemory();
    Prefs::setInt(Keys::levelNo, 1);
    LevelManager::LevelNumber = 1;
    // Matches the two bays made below, so completing the second one ends the level.
    LevelManager::TotalsParking = 2;
    GameControl::door.clear();
    GameControl::BusDoorEvent.clear();
    Time::setTimeScale(1);
    engine.beginBatch();
    engine.createObject("Constants")->addComponent<Constants>();
    bar = hud("ParkingBar");
    auto* img = bar->addComponent<Image>();
    img->fillMethod = "horizontal";
    img->fillAmount = 0;
    turnAround = hud("TurnAround");
    warning = hud("Warning");
    controls = hud("Controls", true);
    miniMap = hud("MiniMap", true);
    doorButton = hud("DoorButton");
    rainFx = hud("RainEffect");
    completeDialog = hud("Complete");
    failDialog = hud("Fail");
    sun = hud("Sun", true);
    animated(sun, {"islight", "isdim"})->setBool("islight", true);
    fuelPanel = hud("FuelPanel", true);
    // Half a second instead of the default one; the fuel test times its two short waits around
    // this length.
    animated(fuelPanel, {"open", "close"}, 0.5f);
    auto* fuelBar = engine.createObject("TimeBar", fuelPanel);

    control = engine.createObject("GameControl")->addComponent<GameControl>();
    control->busdoorbtn = doorButton;
    outcome = engine.createObject("Outcome")->addComponent<GameCompleteScript>();
    outcome->LevelCompDialog = completeDialog;
    outcome->LevelFailDialog = failDialog;
    timer = engine.createObject("Timer")->addComponent<TimeerScript>();
    timer->gamecond = outcome;
    timer->levelsMin = std::vector<float>(15, 2.0f);
    auto* slider = fuelBar->addComponent<Slider>();
    slider->maxValue = 120;
    slider->value = 120;
    timer->timebar = slider;
    gps = engine.createObject("GPS")->addComponent<GPSSystem>();

    level = engine.createObject("Level1");
    first = makeBay(level, "Bay1", {0, 0, 0}, 4);
    // The order of creation matters: the second bay becomes child 0 and Finish child 1, which the
    // last stop shows and the GPS then targets. The whole objective stays hidden until the first
    // bay is done.
    next = engine.createObject("NextObjective", level);
    second = makeBay(next, "Bay2", {0, 0, 300}, 3);
    engine.createObject("Finish", next)->setActive(false);
    next->setActive(false);

    auto* manager = engine.createObject("VehicleManager");
    manager->addComponent<VehicleManager>();
    bus = engine.createObject("Bus", manager);
    body = bus->addComponent<RigidBody>();
    doors = engine.createObject("Doors", bus);
    for (int i = 0; i < 2; ++i) {
      auto* door = engine.createObject("Door" + std::to_string(i), doors);
      animated(engine.createObject("Mechanism", door), {"dooropen", "doorclose"});
    }
    onBoard = engine.createObject("passengers", bus);
    work = bus->addComponent<BusWorking>();
    work->doors = doors;
    work->gPSSystem = gps;
    work->parkingbar = bar;
    work->vehicleControls = controls;
    work->busdoorbtn = doorButton;
    work->gamecond = outcome;
    work->TurnArround = turnAround;
    work->controller = control;
    work->fuelBars = fuelPanel;
    work->time = timer;
    work->MiniMap = miniMap;
    work->rainEffect = rainFx;
    work->directionalLight = sun;
    work->warningText = warning;
    bus->setActive(false);
    engine.endBatch();
    frames(1);
  }
  // A test that ends during boarding leaves the scale at 2, and it is static, so it would speed up
  // whatever runs next in the same process.
  void TearDown() override { Time::setTimeScale(1); }

  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(1.0f / 60.0f);
  }
  // Counts seconds of frames, not of game time, rounded to the nearest frame: 0.45 gives 27. At
  // time scale 2 the same frames cover twice the game time.
  void seconds(double s) { frames(static_cast<int>(s * 60 + 0.5)); }
  float fill() const { return bar->getComponent<Image>()->fillAmount; }
  // Reads the first door alone, by way of Door0 and its Mechanism.
  bool doorParam(const char* p) const {
    return doors->child(0)->child(0)->getComponent<Animator>()->getBool(p);
  }
  static bool param(SceneObject* o, const char* p) { return o->getComponent<Animator>()->getBool(p); }

  // The bus turned to a heading (degrees about y; 0 faces +z like the bays).
  void face(float headingDeg) { bus->setRotation(eulerDegrees({0, headingDeg, 0})); }
  // One physics step's worth of corner stays.
  void stayOn(const Bay& b, int cornersTouched = 4) {
    for (int i = 0; i < cornersTouched; ++i) work->onTriggerStay(*b.corners[i]);
  }
  // Enters the bay the right way, touches its four corners and waits for the bar.
  void park(const Bay& b) {
    face(0);
    work->onTriggerEnter(*b.obj);
    stayOn(b);
    // A full fill takes 19 frames at time scale 1, with 0.05 a frame, so the bay is done with one
    // frame to spare.
    frames(20);
  }
};

}  // namespace gs::test
