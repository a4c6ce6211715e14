#include "game/frontend/LevelSelectionScript.h"

#include "game/frontend/MenuButtons.h"
#include "game/frontend/ModeSelection.h"
#include "game/frontend/StarRow.h"
#include "game/services/AdsManager.h"
#include "game/state/Keys.h"
#include "platform/input/input.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/button.h"

GS_REGISTER(LevelSelectionScript)

void LevelSelectionScript::reflect(gs::Reflector<LevelSelectionScript>& r) {
  r.field("levelsLock", &LevelSelectionScript::levelsLock)
      .field("Levels", &LevelSelectionScript::Levels)
      .field("sound", &LevelSelectionScript::sound)
      .field("lockDialog", &LevelSelectionScript::lockDialog)
      .field("loading", &LevelSelectionScript::loading)
      .field("loadingbar", &LevelSelectionScript::loadingbar)
      .field("videoWarningText", &LevelSelectionScript::videoWarningText)
      .handler("LevelSelect", &LevelSelectionScript::LevelSelect)
      .handler("LockClicked", &LevelSelectionScript::LockClicked)
      .handler("LockDialogeOkBtn", &LevelSelectionScript::LockDialogeOkBtn)
      .handler("StartClicked", &LevelSelectionScript::StartClicked)
      .handler("BackClicked", &LevelSelectionScript::BackClicked)
      .handler("ButtonReleased", &LevelSelectionScript::ButtonReleased)
      .handler("OpenOtherUrl", &LevelSelectionScript::OpenOtherUrl)
      .handler("WatchVideoToUnlock", &LevelSelectionScript::WatchVideoToUnlock);
}

void LevelSelectionScript::start() { SetLock(); }

// The back key closes the lock dialog when it is open (the dialog on top owns the keys), else it
// goes back a screen.
void LevelSelectionScript::update() {
  if (!gs::Input::get().backKeyDown()) return;
  if (lockDialog && lockDialog->activeInHierarchy())
    menu::setActive(lockDialog, false);
  else
    menu::loadRelative(*this, -1);
}

// Nothing writes the number-less key, so level 1 is unlocked on every visit.
void LevelSelectionScript::SetLock() {
  if (!gs::Prefs::hasKey(Keys::unlockLevelPrefix)) gs::Prefs::setInt(Keys::unlockLevel(1), Keys::unlocked);
  if (!levelsLock) return;
  for (size_t i = 0; i < levelsLock->childCount(); ++i) {
    bool open = gs::Prefs::getInt(Keys::unlockLevel(static_cast<int>(i) + 1)) == Keys::unlocked;
    levelsLock->child(i)->setActive(!open);
    gs::SceneObject* levelButton = Levels ? Levels->child(i) : nullptr;
    if (auto* b = levelButton ? levelButton->getComponent<gs::Button>() : nullptr) b->interactable = open;
    if (levelButton)
      menu::showStars(levelButton->findChild("Stars"), Keys::savedStars(static_cast<int>(i) + 1));
  }
}

// A level picked from this list is a career level, also when free drive was chosen earlier in
// the run and the garage's back button led here.
void LevelSelectionScript::LevelSelect(int level) {
  menu::click(sound);
  // FreeMoode is static and keeps an earlier choice of free drive until it is cleared here.
  ModeSelection::FreeMoode = false;
  gs::Prefs::setInt(Keys::levelNo, level);
  // The loading view is switched on before the scene load is asked for.
  menu::setActive(loading, true);
  menu::loadRelative(*this, 1);
}

// The lock icons carry this one handler, so it also tells the player why nothing happens.
void LevelSelectionScript::LockClicked() {
  menu::click(sound);
  menu::setActive(lockDialog, true);
}

void LevelSelectionScript::LockDialogeOkBtn(gs::SceneObject* button) {
  menu::click(sound);
  menu::pressLook(button);
  menu::setActive(lockDialog, false);
}

void LevelSelectionScript::StartClicked(gs::SceneObject* button) {
  // This gives only the click and press look; choosing a level is what moves on to the next scene.
  menu::click(sound);
  menu::pressLook(button);
}

void LevelSelectionScript::BackClicked(gs::SceneObject* button) {
  menu::click(sound);
  menu::pressLook(button);
  // Goes to the same scene as the back key in update, which plays no click.
  menu::loadRelative(*this, -1);
}

void LevelSelectionScript::ButtonReleased(gs::SceneObject* button) { menu::releaseLook(button); }

void LevelSelectionScript::OpenOtherUrl(const std::string& url) {
  menu::click(sound);
  AdsManager::OpenUrl(url);
}

void LevelSelectionScript::WatchVideoToUnlock(int) {}
