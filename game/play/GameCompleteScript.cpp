/*
 * Carries a level from its running clock to one final outcome. While play goes on, update adds up
 * the driving time; then either LevelComplete or fail takes the done flag, and whichever comes
 * second returns without effect. Completion pays the reward, scores the attempt, fills the dialog
 * and moves the saved level on, in that order, because the later steps read what the earlier ones
 * stored. Both outcomes set Constants::LevelOver, mute the listener and set the time scale to 0,
 * so whatever leaves the dialog has to restore time and sound.
 */
#include "game/play/GameCompleteScript.h"

#include <cstdio>

#include "game/frontend/ModeSelection.h"
#include "game/frontend/StarRow.h"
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
      .field("LevelCompScore", &GameCompleteScript::LevelCompScore)
      .field("done", &GameCompleteScript::done)
      .handler("LevelComplete", &GameCompleteScript::LevelComplete)
      .handler("LevelFail", &GameCompleteScript::LevelFail)
      .handler("TimeUp", &GameCompleteScript::TimeUp)
      .handler("gameFail", &GameCompleteScript::gameFail);
}

// The level-start report goes out once per installation, at the first gameplay scene ever.
void GameCompleteScript::start() {
  done = false;
  // The key doubles as the installation's first-run mark: once it exists, no later scene start
  // gets past this line.
  if (gs::Prefs::hasKey(Keys::rateUsCounter)) return;
  gs::Prefs::setInt(Keys::rateUsCounter, 0);
  if (!ModeSelection::FreeMoode) AdsManager::Analytics_levelStart(Keys::savedLevel());
}

void GameCompleteScript::silence() {
  if (sound) sound->pauseSounds(false);
  // pauseSounds goes through the optional sound manager; the listener volume mutes the game even
  // when none is assigned.
  engine().listenerVolume = 0;
}

void GameCompleteScript::LevelComplete() {
  if (done) return;
  // Set before any payment, so a second call cannot pay the reward or advance the level twice.
  done = true;
  gs::logLine("level complete");
  // GameControl::update reads this flag and then no longer opens the pause dialog.
  Constants::LevelOver = true;
  // Paid before showCash and showSummary, since the summary reads its balance back from the prefs.
  gs::Prefs::setInt(Keys::cash, gs::Prefs::getInt(Keys::cash) + kReward);
  if (auto* manager = engine().findObjectOfType<LevelManager>()) manager->showCash();
  // Read before levelNo moves on, so the score and the analytics report belong to the level just
  // completed.
  int level = Keys::savedLevel();
  scoreAttempt(level);
  showSummary();
  showScore();
  if (LevelCompDialog) LevelCompDialog->setActive(true);
  if (!ModeSelection::FreeMoode) AdsManager::Analytics_levelComplete(level);
  // Completing level 5 saves and unlocks 6. The last career level wraps to 1 and unlocks nothing;
  // GameControl::LevelCompleteRestart relies on that wrap.
  if (level != Keys::careerLevels) {
    gs::Prefs::setInt(Keys::levelNo, level + 1);
    gs::Prefs::setInt(Keys::unlockLevel(level + 1), Keys::unlocked);
  } else {
    gs::Prefs::setInt(Keys::levelNo, 1);
  }
  silence();
  int counter = gs::Prefs::getInt(Keys::rateUsCounter);
  if (counter != Keys::rateUsNever) {
    // From 0 the first completion stores 1; the second reaches 2, asks for a review and stores 0,
    // so a request comes at every second completion until the counter holds rateUsNever.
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
  // Constants::starttime is set when a control scheme is chosen, so time spent in the opening
  // dialogs is not counted. Scaled time also leaves out a frozen game.
  if (!done && Constants::starttime) driven += gs::Time::deltaTime();
}

// "Time 3:25", the fuel left and the reward: what a player wants to know after a run.
void GameCompleteScript::showSummary() {
  if (!LevelCompText) return;
  // The fraction is dropped: 205.9 s becomes 205, giving 3 minutes and 25 seconds, and %02d pads
  // 65 s to 1:05.
  int s = static_cast<int>(driven);
  char time[16];
  std::snprintf(time, sizeof time, "%d:%02d", s / 60, s % 60);
  std::string text = std::string("Time ") + time;
  if (timersScript) text += "   Fuel left " + std::to_string(timersScript->percentage()) + "%";
  LevelCompText->text = text + "\nReward +" + std::to_string(kReward) + " cash, balance " +
                        std::to_string(gs::Prefs::getInt(Keys::cash));
}

// Stars are their own reward: the cash stays kReward whatever the score.
void GameCompleteScript::scoreAttempt(int level) {
  DriveTally& tally = DrivingScore::attempt();
  // Returning here leaves wasScored false, which makes showScore hide the block.
  if (ModeSelection::FreeMoode || !tally.observed) return;
  // The fuel has to be in the tally before scoreOf reads it; the other counts were gathered during
  // the drive.
  if (timersScript) tally.fuelPercent = timersScript->percentage();
  score = scoreOf(tally);
  improved = saveBests(level, score.stars, driven);
  wasScored = true;
  gs::logf("driving score ", score.total, ": comfort ", score.comfort, ", rules ", score.rules, ", fuel ",
           score.fuel, ", stars ", score.stars, improved.any() ? ", new best" : "");
}

namespace {
// Gives null when the block, the named child or its text is absent, so callers need a single test.
gs::Text* textOf(gs::SceneObject* block, const char* name) {
  gs::SceneObject* o = block ? block->findChild(name) : nullptr;
  return o ? o->getComponent<gs::Text>() : nullptr;
}
// "2 harsh brakes": a count with its noun, or nothing when there were none.
void countOf(std::string& out, int n, const char* one, const char* many) {
  if (n <= 0) return;
  // The separator depends on what is already there: two brakes and one jolt give "2 harsh brakes,
  // 1 jolt".
  out += (out.empty() ? "" : ", ") + std::to_string(n) + " " + (n == 1 ? one : many);
}
}  // namespace

// The breakdown a player reads: the three parts' points, then what cost them.
void GameCompleteScript::showScore() {
  gs::SceneObject* block = LevelCompScore.get();
  if (!block) return;
  block->setActive(wasScored);
  if (!wasScored) return;
  menu::showStars(block->findChild("Stars"), score.stars);
  if (auto* t = textOf(block, "Breakdown"))
    t->text = "Comfort " + std::to_string(score.comfort) + "   Rules " + std::to_string(score.rules) +
              "   Fuel " + std::to_string(score.fuel) + "   Score " + std::to_string(score.total);
  const DriveTally& tally = DrivingScore::attempt();
  std::string detail;
  countOf(detail, tally.harshBrakes, "harsh brake", "harsh brakes");
  countOf(detail, tally.harshTurns, "fast corner", "fast corners");
  countOf(detail, tally.jerks, "jolt", "jolts");
  countOf(detail, tally.bumps, "kerb bump", "kerb bumps");
  countOf(detail, tally.redSignals, "red light", "red lights");
  countOf(detail, tally.contacts, "contact", "contacts");
  // The cast drops the fraction, so less than one second is not listed. Both noun forms are alike
  // because the unit is part of the noun: "3 s on the wrong side".
  countOf(detail, static_cast<int>(tally.wrongSideSeconds), "s on the wrong side", "s on the wrong side");
  if (auto* t = textOf(block, "Detail")) t->text = detail.empty() ? "A clean, smooth drive." : detail;
  if (auto* best = block->findChild("NewBest")) {
    best->setActive(improved.any());
    // The line is visible only when something improved, so without a star improvement the
    // remaining text is the time one.
    if (auto* t = best->getComponent<gs::Text>()) t->text = improved.stars ? "NEW BEST!" : "NEW BEST TIME!";
  }
}

void GameCompleteScript::failBecause(const std::string& why) {
  // Checked here as well as in fail, so a late crash does not replace the reason of an outcome
  // already reached.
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
  // LevelFail and TimeUp give no reason of their own; with failWhy empty, the text set in the
  // scene stays.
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

// The level is still running during the delay. If another outcome comes first, the later LevelFail
// stops at the done check.
void GameCompleteScript::gameFail() { startRoutine(gameFailRoutine()); }

gs::Routine GameCompleteScript::gameFailRoutine() {
  co_await gs::waitSeconds(1.2);
  LevelFail();
}
