#include "game/play/GameCompleteScript.h"

#include <cstdio>

#include "game/frontend/ModeSelection.h"
#include "game/play/LevelManager.h"
#include "game/play/TimeerScript.h"
#include "game/play/VehicleManager.h"
#include "game/services/AdsManager.h"
#include "game/state/Constants.h"
#include "game/state/Keys.h"
#include "game/state/SoundManager.h"
#include "platform/prefs/prefs.h"

GS_REGISTER(GameCompleteScript)

void GameCompleteScript::reflect(gs::Reflector<GameCompleteScript>& r) {
  r.field("LevelCompDialog", &GameCompleteScript::LevelCompDialog)
      .field("LevelFailDialog", &GameCompleteScript::LevelFailDialog)
      .field("sound", &GameCompleteScript::sound)
      .field("LevelCompText", &GameCompleteScript::LevelCompText)
      .field("LevelFailText", &GameCompleteScript::LevelFailText)
      .field("timersScript", &GameCompleteScript::timersScript)
      .field("done", &GameCompleteScript::done)
      .handler("LevelComplete", &GameCompleteScript::LevelComplete)
      .handler("LevelFail", &GameCompleteScript::LevelFail)
      .handler("TimeUp", &GameCompleteScript::TimeUp)
      .handler("gameFail", &GameCompleteScript::gameFail);
}

// The level-start report goes out once per installation, at the first gameplay scene ever.
void GameCompleteScript::start() {
  done = false;
  if (gs::Prefs::hasKey(Keys::rateUsCounter)) return;
  gs::Prefs::setInt(Keys::rateUsCounter, 0);
  if (!ModeSelection::FreeMoode) AdsManager::Analytics_levelStart(Keys::savedLevel());
}

void GameCompleteScript::silence() {
  if (sound) sound->pauseSounds(false);
  engine().listenerVolume = 0;
}

void GameCompleteScript::LevelComplete() {
  if (done) return;
  done = true;
  gs::logLine("level complete");
  Constants::LevelOver = true;
  gs::Prefs::setInt(Keys::cash, gs::Prefs::getInt(Keys::cash) + kReward);
  if (auto* manager = engine().findObjectOfType<LevelManager>()) manager->showCash();
  showSummary();
  if (LevelCompDialog) LevelCompDialog->setActive(true);
  int level = Keys::savedLevel();
  if (!ModeSelection::FreeMoode) AdsManager::Analytics_levelComplete(level);
  if (level != Keys::careerLevels) {
    gs::Prefs::setInt(Keys::levelNo, level + 1);
    gs::Prefs::setInt(Keys::unlockLevel(level + 1), Keys::unlocked);
  } else {
    gs::Prefs::setInt(Keys::levelNo, 1);
  }
  silence();
  int counter = gs::Prefs::getInt(Keys::rateUsCounter);
  if (counter != Keys::rateUsNever) {
    if (++counter == 2) {
      counter = 0;
      InAppReviewManager::InAppReview();
    }
    gs::Prefs::setInt(Keys::rateUsCounter, counter);
  }
  if (VehicleManager::vehicleManager) VehicleManager::vehicleManager->PauseVehicleSounds(false);
  gs::Time::setTimeScale(0);
}

void GameCompleteScript::update() {
  if (!done && Constants::starttime) driven += gs::Time::deltaTime();
}

// "Time 3:25", the fuel left and the reward: what a player wants to know after a run.
void GameCompleteScript::showSummary() {
  if (!LevelCompText) return;
  int s = static_cast<int>(driven);
  char time[16];
  std::snprintf(time, sizeof time, "%d:%02d", s / 60, s % 60);
  std::string text = std::string("Time ") + time;
  if (timersScript) text += "   Fuel left " + std::to_string(timersScript->percentage()) + "%";
  LevelCompText->text = text + "\nReward +" + std::to_string(kReward) + " cash, balance " +
                        std::to_string(gs::Prefs::getInt(Keys::cash));
}

void GameCompleteScript::failBecause(const std::string& why) {
  if (done) return;
  failWhy = why;
  LevelFail();
}

void GameCompleteScript::LevelFail() { fail("level Fail"); }
void GameCompleteScript::TimeUp() { fail("Time up"); }

// A failed level is reported as failed, with the same level parameter a completion carries.
void GameCompleteScript::fail(const char* line) {
  if (done) return;
  gs::logLine(line);
  if (LevelFailText && !failWhy.empty()) LevelFailText->text = failWhy + "\nTry again?";
  if (LevelFailDialog) LevelFailDialog->setActive(true);
  Constants::LevelOver = true;
  gs::Time::setTimeScale(0);
  engine().listenerVolume = 0;
  done = true;
  if (sound) sound->pauseSounds(false);
  if (VehicleManager::vehicleManager) VehicleManager::vehicleManager->PauseVehicleSounds(false);
  if (!ModeSelection::FreeMoode) AdsManager::Analytics_levelFailed(Keys::savedLevel());
}

void GameCompleteScript::gameFail() { startRoutine(gameFailRoutine()); }

gs::Routine GameCompleteScript::gameFailRoutine() {
  co_await gs::waitSeconds(1.2);
  LevelFail();
}
