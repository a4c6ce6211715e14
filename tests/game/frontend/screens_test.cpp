/*
 * Drives the main menu, mode selection and level selection screens through their button handlers
 * and the back key, then checks which dialog shows, what was saved and which scene is active. Each
 * test opens a scene by index, builds the objects the screen needs, wires its fields and runs a
 * frame before pressing anything. A scene change asked for by a handler is checked after a further
 * frame. The level list has its own fixture, which builds locks and level buttons as parallel
 * lists and reads them back in pairs.
 */
#include "game/frontend/LevelSelectionScript.h"
#include "game/frontend/MainMenuScipt.h"
#include "game/frontend/ModeSelection.h"
#include "game/state/Keys.h"
#include "platform/ui/button.h"
#include "tests/game/frontend/menu_fixture.h"

namespace gs::test {
namespace {

using MainMenuTest = MenuFixture;

TEST_F(MainMenuTest, BackKeyTogglesTheExitDialogAndOnlyYesQuits) {
  openScene(1);
  auto* dialog = make("Exit", false);
  auto* settingsDialog = make("Settings", false);
  auto* menu = make("Menu")->addComponent<MainMenuScipt>();
  menu->exitDialogue = dialog;
  menu->SettingDialoge = settingsDialog;
  frames(1);
  pressBack();
  EXPECT_TRUE(dialog->activeSelf());
  // Called while the dialog is already open, to show that the button sets the dialog open, unlike
  // the back key, which toggles it.
  menu->exitButton();
  EXPECT_TRUE(dialog->activeSelf()) << "the exit button leaves an open dialog open";
  pressBack();
  EXPECT_FALSE(dialog->activeSelf());
  menu->SettngBtn();
  pressBack();
  EXPECT_FALSE(dialog->activeSelf()) << "not opened under the settings, where it cannot be answered";
  EXPECT_FALSE(settingsDialog->activeSelf()) << "the back key closes the settings first";
  pressBack();
  EXPECT_TRUE(dialog->activeSelf());
  menu->noButton();
  EXPECT_FALSE(dialog->activeSelf());
  EXPECT_FALSE(engine.quitRequested);
  EXPECT_EQ(engine.activeSceneIndex(), 1);
  menu->yesButton();
  EXPECT_TRUE(engine.quitRequested);
}

TEST_F(MainMenuTest, PlayLeadsToModeSelectionWithThePressLook) {
  openScene(1);
  auto* play = make("Play");
  auto* menu = make("Menu")->addComponent<MainMenuScipt>();
  frames(1);
  // The scale is read before the next frame, because that frame performs the scene change.
  menu->PlayClicked(play);
  EXPECT_FLOAT_EQ(play->localScale().x, 0.8f);
  menu->buttonUnPress(play);
  EXPECT_FLOAT_EQ(play->localScale().x, 1.0f);
  frames(1);
  EXPECT_EQ(engine.activeSceneIndex(), 2);
}

using ModeSelectionTest = MenuFixture;

TEST_F(ModeSelectionTest, PlayFollowsTheLastChosenMode) {
  struct Case {
    bool freshRunFree;  // FreeMoode before the screen
    std::vector<const char*> presses;
    int scene;
    bool loadingShown;
    int levelno;  // -1: not written
  };
  // The fourth row presses free and then career: Play goes to scene 3, yet levelno keeps the 1
  // written by the free press. The second row shows that the flag alone picks scene 4 but writes
  // no level.
  const Case cases[] = {
      {false, {}, 3, false, -1},        {true, {}, 4, true, -1},
      {false, {"free"}, 4, true, 1},    {false, {"free", "career"}, 3, false, 1},
      {true, {"career"}, 3, false, -1},
  };
  for (const Case& c : cases) {
    Prefs::useMemory();
    // The flag is static and outlives each screen, so every row sets it before building its own.
    ModeSelection::FreeMoode = c.freshRunFree;
    openScene(2);
    auto* loading = make("Loading", false);
    auto* mode = make("Mode")->addComponent<ModeSelection>();
    mode->loading = loading;
    frames(1);
    for (const char* p : c.presses) std::string(p) == "free" ? mode->FreeMOde() : mode->CareerMode();
    mode->Play();
    EXPECT_EQ(loading->activeSelf(), c.loadingShown);
    frames(1);
    EXPECT_EQ(engine.activeSceneIndex(), c.scene) << c.presses.size();
    if (c.levelno < 0)
      EXPECT_FALSE(Prefs::hasKey(Keys::levelNo));
    else
      EXPECT_EQ(Prefs::getInt(Keys::levelNo), c.levelno);
  }
  // Puts the static flag back, so that a later test does not start in free mode.
  ModeSelection::FreeMoode = false;
}

TEST_F(ModeSelectionTest, BackButtonAndBackKeyGoToTheMainMenu) {
  openScene(2);
  auto* mode = make("Mode")->addComponent<ModeSelection>();
  frames(1);
  mode->Back();
  frames(1);
  EXPECT_EQ(engine.activeSceneIndex(), 1);
  openScene(2);
  make("Mode")->addComponent<ModeSelection>();
  frames(1);
  pressBack();
  EXPECT_EQ(engine.activeSceneIndex(), 1);
}

// Child i of locks and child i of levels both stand for level i + 1, so the two lists must be
// built in the same order.
struct LevelSelectionTest : MenuFixture {
  SceneObject *locks = nullptr, *levels = nullptr;
  LevelSelectionScript* screen = nullptr;
  // Can run again within one test: it reopens scene 3 and points locks, levels and screen at the
  // new objects.
  void build(int count = Keys::careerLevels) {
    openScene(3);
    engine.beginBatch();
    locks = make("Locks");
    levels = make("Levels");
    for (int i = 0; i < count; ++i) {
      make("Lock" + std::to_string(i + 1), true, locks);
      make("Level" + std::to_string(i + 1), true, levels)->addComponent<Button>();
    }
    screen = make("Screen")->addComponent<LevelSelectionScript>();
    screen->levelsLock = locks;
    screen->Levels = levels;
    engine.endBatch();
    frames(1);
  }
  // Takes a level counted from 1, so level 15 reads child 14. The lock and the button must agree;
  // a mismatch fails the test with the level number, and the lock's state is returned.
  bool open(int level) const {
    bool lockHidden = !locks->child(level - 1)->activeSelf();
    EXPECT_EQ(lockHidden, levels->child(level - 1)->getComponent<Button>()->interactable) << level;
    return lockHidden;
  }
};

TEST_F(LevelSelectionTest, FreshInstallOpensOnlyLevelOne) {
  build();
  EXPECT_EQ(Prefs::getInt(Keys::unlockLevel(1)), 1);
  EXPECT_TRUE(open(1));
  for (int n = 2; n <= Keys::careerLevels; ++n) EXPECT_FALSE(open(n));
}

TEST_F(LevelSelectionTest, LocksFollowTheUnlockKeysAndOnlyOneCounts) {
  Prefs::setInt(Keys::unlockLevel(1), 0);  // rewritten: level 1 is always open
  Prefs::setInt(Keys::unlockLevel(2), 1);
  Prefs::setInt(Keys::unlockLevel(3), 2);
  // Level 15 opens although level 4 stays shut, so a lock depends on its own key and not on the
  // levels before it.
  Prefs::setInt(Keys::unlockLevel(15), 1);
  build();
  EXPECT_TRUE(open(1));
  EXPECT_TRUE(open(2));
  EXPECT_FALSE(open(3)) << "2 is not unlocked";
  EXPECT_FALSE(open(4));
  EXPECT_TRUE(open(15));
}

TEST_F(LevelSelectionTest, ChoosingALevelSavesItAndBackGoesToModes) {
  build();
  screen->LevelSelect(7);
  frames(1);
  EXPECT_EQ(Prefs::getInt(Keys::levelNo), 7);
  EXPECT_EQ(engine.activeSceneIndex(), 4);
  // Choosing a level has left scene 3, so the screen is built again for each way back.
  build();
  pressBack();
  EXPECT_EQ(engine.activeSceneIndex(), 2);
  build();
  auto* back = make("Back");
  screen->BackClicked(back);
  EXPECT_FLOAT_EQ(back->localScale().y, 0.8f);
  frames(1);
  EXPECT_EQ(engine.activeSceneIndex(), 2);
}

}  // namespace
}  // namespace gs::test
