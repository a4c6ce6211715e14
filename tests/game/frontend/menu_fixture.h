#pragma once
// The six scenes as empty builders and one menu screen built in code on the scene under test,
// with a fresh in-memory store; loads are read back from the engine's active index.
#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "platform/prefs/prefs.h"
#include "platform/services/services.h"
#include "platform/time/time.h"

namespace gs::test {

struct MenuFixture : ::testing::Test {
  Engine engine;
  Input input{engine};

  void SetUp() override {
    Prefs::useMemory();
    Services::reset();
    std::vector<SceneSource> scenes;
    for (const char* n :
         {"startup", "mainmenu", "modeselection", "levelselection", "vehicleselection", "gameplay"})
      scenes.push_back({n, [](Engine&) {}});
    engine.setScenes(std::move(scenes));
  }
  void TearDown() override {
    Time::setTimeScale(1);
    Services::reset();
  }
  void openScene(int index) { engine.loadSceneNow(index); }
  SceneObject* make(const std::string& name, bool active = true, SceneObject* parent = nullptr) {
    auto* o = engine.createObject(name, parent);
    o->setActive(active);
    return o;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(1 / 60.f);
  }
  void pressBack() {
    input.pressKey("Escape");
    frames(1);
    input.releaseKey("Escape");
    frames(1);
  }
};

}  // namespace gs::test
