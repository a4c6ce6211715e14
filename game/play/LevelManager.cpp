#include "game/play/LevelManager.h"

#include "game/frontend/ModeSelection.h"
#include "game/state/Keys.h"
#include "platform/prefs/prefs.h"

GS_REGISTER(LevelManager)

void LevelManager::reflect(gs::Reflector<LevelManager>& r) {
  r.field("objectivedialoge", &LevelManager::objectivedialoge)
      .field("parkingpos", &LevelManager::parkingpos)
      .field("cashtext", &LevelManager::cashtext)
      .handler("SetParking", &LevelManager::SetParking)
      .global("LevelNumber", &LevelNumber)
      .global("TotalsParking", &TotalsParking)
      .global("passenger", &passenger);
}

// Read on creation, before any component's first frame, so the bus set-up can rely on it. A level
// number the content does not have falls back to level 1 rather than indexing past the levels.
void LevelManager::onCreate() {
  int saved = gs::Prefs::getInt(Keys::levelNo);
  LevelNumber = Keys::savedLevel();
  int levels = static_cast<int>(object().childCount());
  if (LevelNumber != saved || LevelNumber > levels) {
    gs::warnf("levelno ", saved, " is not a level of this game (1 to ", levels, "); playing level 1");
    LevelNumber = 1;
  }
}

void LevelManager::start() {
  lastparking.reset();
  passenger = 0;
  showCash();
  if (objectivedialoge) objectivedialoge->setActive(true);
  if (ModeSelection::FreeMoode) {
    // The objective text is the second child of the dialog's first child.
    gs::SceneObject* panel = objectivedialoge ? objectivedialoge->child(0) : nullptr;
    gs::SceneObject* label = panel ? panel->child(1) : nullptr;
    if (auto* t = label ? label->getComponent<gs::Text>() : nullptr) t->text = kFreeModeObjective;
    return;
  }
  if (auto* level = object().child(static_cast<size_t>(LevelNumber - 1))) level->setActive(true);
  TotalsParking = 2;
}

void LevelManager::showCash() {
  if (cashtext) cashtext->text = std::to_string(gs::Prefs::getInt(Keys::cash));
}

// Each chosen bay leaves the holder, so no bay is chosen twice.
void LevelManager::SetParking(int num) {
  TotalsParking = num;
  if (!parkingpos) return;
  for (int i = 0; i < num && parkingpos->childCount() > 0; ++i) {
    rand = gs::Random::range(0, static_cast<int>(parkingpos->childCount()));
    gs::SceneObject* bay = parkingpos->child(static_cast<size_t>(rand));
    bay->setActive(true);
    lastparking = bay;
    bay->setParent(nullptr, true);
  }
}
