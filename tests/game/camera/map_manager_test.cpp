/*
 * Opens and closes the full-screen map and checks which objects are shown, where the map camera
 * stands and how fast time runs. The fixture builds bare objects for the cameras, the HUD and the
 * map's own buttons, and wires them into a MapManager. zoom() has to remember what was shown and
 * the time scale, and Cancle() puts those back, so the tests change the state before opening and
 * compare it after closing.
 */
#include <gtest/gtest.h>

#include "game/camera/MapManager.h"
#include "platform/scene/engine.h"
#include "platform/time/time.h"

namespace gs::test {
namespace {

struct MapFixture : ::testing::Test {
  Engine engine;
  SceneObject *mapCam, *mainCam, *miniMap, *close, *hud, *hint, *bus;
  MapManager* map = nullptr;

  SceneObject* make(const char* name, bool shown) {
    auto* o = engine.createObject(name);
    o->setActive(shown);
    return o;
  }
  void SetUp() override {
    // The time scale is shared by the whole process, so it is set to 1 before and after each test;
    // otherwise a test that ends at 0 would leave the next one paused.
    Time::setTimeScale(1);
    mapCam = make("MapCamera", false);
    mainCam = make("FollowCamera", true);
    hud = make("Hud", true);
    // A child of the HUD, so hiding the HUD hides it too. The tests read activeSelf, its own flag,
    // to tell the two apart.
    miniMap = engine.createObject("MiniMap", hud);
    close = make("MapClose", false);
    hint = make("MapHint", false);
    bus = make("Bus", true);
    bus->setTag("Player");
    bus->setPosition({100, 0, -40});
    bus->setRotation(eulerDegrees({0, 30, 0}));
    map = engine.createObject("MapManager")->addComponent<MapManager>();
    map->mapCamera = mapCam;
    map->MainCamera = mainCam;
    map->MiniMapCanvas = miniMap;
    map->CancelBtn = close;
    map->mainCanvas = hud;
    map->mapHint = hint;
  }
  void TearDown() override { Time::setTimeScale(1); }
};

TEST_F(MapFixture, TheMapPausesTheGameOverTheBusAndClosingResumesIt) {
  map->zoom();
  EXPECT_TRUE(mapCam->activeSelf());
  EXPECT_FALSE(mainCam->activeSelf());
  EXPECT_FALSE(miniMap->activeSelf());
  EXPECT_FALSE(hud->activeSelf());
  EXPECT_TRUE(close->activeSelf());
  EXPECT_TRUE(hint->activeSelf());
  EXPECT_FLOAT_EQ(Time::timeScale(), 0);
  Vec3 above = mapCam->position();
  EXPECT_FLOAT_EQ(above.x, 100);
  EXPECT_FLOAT_EQ(above.z, -40);
  EXPECT_GT(above.y, 100);
  EXPECT_GT(glm::dot(mapCam->forward(), Vec3(0, -1, 0)), 0.999f) << "looking straight down";
  // The bus is turned 30 degrees, so a map that kept north up would give cos 30, about 0.87, and
  // fail.
  EXPECT_GT(glm::dot(mapCam->up(), bus->forward()), 0.999f) << "the way ahead is up, as on the minimap";
  map->Cancle();
  EXPECT_FALSE(mapCam->activeSelf());
  EXPECT_TRUE(mainCam->activeSelf());
  EXPECT_TRUE(miniMap->activeSelf());
  EXPECT_TRUE(hud->activeSelf());
  EXPECT_FALSE(close->activeSelf());
  EXPECT_FALSE(hint->activeSelf());
  EXPECT_FLOAT_EQ(Time::timeScale(), 1);
}

TEST_F(MapFixture, ClosingBringsBackOnlyWhatWasShownAndTheTimeScaleBefore) {
  // The cockpit view hides the follow camera; a stop hides the minimap and doubles time.
  mainCam->setActive(false);
  miniMap->setActive(false);
  Time::setTimeScale(2);
  map->zoom();
  // If this press saved the state again it would record the hidden HUD and a time scale of 0, and
  // closing would restore those.
  map->zoom();  // a second press changes nothing
  map->Cancle();
  EXPECT_FALSE(mainCam->activeSelf());
  EXPECT_FALSE(miniMap->activeSelf());
  EXPECT_TRUE(hud->activeSelf());
  EXPECT_FLOAT_EQ(Time::timeScale(), 2) << "the stop's double speed goes on";
  map->Cancle();
  EXPECT_FLOAT_EQ(Time::timeScale(), 2) << "a second close changes nothing";
}

TEST_F(MapFixture, AGameStoppedByADialogGetsNoMapSoClosingCannotRestartIt) {
  Time::setTimeScale(0);
  map->zoom();
  EXPECT_FALSE(mapCam->activeSelf());
  EXPECT_TRUE(hud->activeSelf());
  EXPECT_FLOAT_EQ(Time::timeScale(), 0);
}

}  // namespace
}  // namespace gs::test
