/*
 * Builds the scene shared by the control and outcome tests, and gives them helpers that advance it
 * by frames or seconds. SetUp resets the static state first, creates the objects inside one batch
 * and links them by hand, and hands the bus to the control last. Tests then call the control, the
 * timer or the outcome and read the objects kept as members.
 */
#pragma once
// A small gameplay scene built in code: the controls, the timer, the outcome and one bus with its
// input bridge, lamps and signals, with a fresh in-memory store.
#include <gtest/gtest.h>

#include "game/frontend/ModeSelection.h"
#include "game/play/GameCompleteScript.h"
#include "game/play/GameControl.h"
#include "game/play/LevelManager.h"
#include "game/play/TimeerScript.h"
#include "game/play/VehicleInputBridge.h"
#include "game/play/VehicleManager.h"
#include "game/state/Constants.h"
#include "platform/input/input.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/slider.h"

namespace gs::test {

struct LevelFixture : ::testing::Test {
  Engine engine;
  Input input{engine};
  SceneObject* bus = nullptr;
  VehicleInputBridge* bridge = nullptr;
  GameControl* control = nullptr;
  TimeerScript* timer = nullptr;
  GameCompleteScript* outcome = nullptr;
  // These pointers have no initial value and are set in SetUp. The engine owns the objects, so
  // they are valid only while it lives.
  SceneObject *backlights, *carsignals, *rightLamps, *leftLamps;
  SceneObject *leftLit, *rightLit, *hazardLit, *doorButton, *pause, *fuelDialog, *completeDialog, *failDialog;
  SceneObject *gearDrive, *gearReverse, *gearDriveActive, *gearReverseActive, *handBrake;

  void SetUp() override {
    Prefs::useMemory();
    // The mode, the level number and the door listeners are static, so whatever an earlier test
    // left there would reach this one.
    ModeSelection::FreeMoode = false;
    LevelManager::LevelNumber = 1;
    GameControl::door.clear();
    engine.beginBatch();
    engine.createObject("Constants")->addComponent<Constants>();
    auto* ui = engine.createObject("Ui");
    // Objects without a given parent go under Ui, so each dialog or button can be shown and hidden
    // on its own.
    auto mk = [&](const char* name, bool shown, SceneObject* parent = nullptr) {
      auto* o = engine.createObject(name, parent ? parent : ui);
      o->setActive(shown);
      return o;
    };
    leftLit = mk("LeftLit", false);
    rightLit = mk("RightLit", false);
    hazardLit = mk("HazardLit", false);
    doorButton = mk("Door", true);
    pause = mk("Pause", false);
    fuelDialog = mk("Fuel", false);
    completeDialog = mk("Complete", false);
    failDialog = mk("Fail", false);
    handBrake = mk("HandBrake", true);
    auto* selector = mk("Gear", true);
    // The selector starts in drive. Each slot has two faces, and exactly one of them shows: Drive
    // in the drive slot and ReverseActive in the reverse slot.
    gearDrive = mk("Drive", true, selector);
    gearReverse = mk("Reverse", false, selector);
    gearDriveActive = mk("DriveActive", false, selector);
    gearReverseActive = mk("ReverseActive", true, selector);

    auto* gc = engine.createObject("GameControl");
    control = gc->addComponent<GameControl>();
    control->leftSignalActiveBtn = leftLit;
    control->rightSignalActiveBtn = rightLit;
    control->parkingSignalActiveBtn = hazardLit;
    control->busdoorbtn = doorButton;
    control->pauseDialoge = pause;
    control->fuelDialoge = fuelDialog;
    control->gearDrive = gearDrive;
    control->gearReverse = gearReverse;
    control->gearDriveActive = gearDriveActive;
    control->gearReverseActive = gearReverseActive;
    control->HandBreak = handBrake;

    outcome = engine.createObject("Outcome")->addComponent<GameCompleteScript>();
    outcome->LevelCompDialog = completeDialog;
    outcome->LevelFailDialog = failDialog;
    timer = engine.createObject("Timer")->addComponent<TimeerScript>();
    timer->gamecond = outcome;
    // Fifteen levels of 2 minutes each, which is where the 120 s in the tests come from.
    timer->levelsMin = std::vector<float>(15, 2.0f);
    timer->timebar = mk("FuelBar", true)->addComponent<Slider>();
    control->timersScript = timer;

    bus = engine.createObject("Bus");
    bridge = bus->addComponent<VehicleInputBridge>();
    backlights = engine.createObject("backlights", bus);
    backlights->setActive(false);
    carsignals = engine.createObject("carsignals", bus);
    rightLamps = engine.createObject("right", carsignals);
    leftLamps = engine.createObject("left", carsignals);
    engine.endBatch();
    // This is where the control is given the bus, so the bridge and the lamp objects under it have
    // to be in place by now.
    control->setDefaultControls(bus);
  }
  // The time scale is global. A test that ends paused, failed or with the doors open would leave
  // the next one frozen or running fast.
  void TearDown() override { Time::setTimeScale(1); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(1.0f / 60.0f);
  }
  // Adding one half rounds to the nearest frame, so 0.35 s gives 21 frames even if the product
  // falls just short of 21.
  void seconds(double s) { frames(static_cast<int>(s * 60 + 0.5)); }
};

}  // namespace gs::test
