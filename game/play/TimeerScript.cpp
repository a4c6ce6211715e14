/*
 * Runs the fuel tank as a countdown in seconds, mirrored by a bar and a percentage. Setting the
 * time fills the tank and starts a one-second tick, which reports failure once the tank is empty.
 * At the warning level the tick may open the low-fuel dialog and end itself, so something must
 * start it again: either the plain restart, or a refill that animates the bar, closes its panel
 * and then resumes the clock.
 */
#include "game/play/TimeerScript.h"

#include <algorithm>
#include <cmath>

#include "game/frontend/ModeSelection.h"
#include "game/play/GameCompleteScript.h"
#include "game/play/LevelManager.h"
#include "game/play/VehicleManager.h"
#include "game/services/AdsManager.h"
#include "game/state/Constants.h"
#include "platform/anim/animator.h"

GS_REGISTER(TimeerScript)

namespace {
const gs::Vec4 kRed{0.9f, 0.15f, 0.1f, 1};
const gs::Vec4 kGreen{0.2f, 0.85f, 0.3f, 1};
}  // namespace

void TimeerScript::reflect(gs::Reflector<TimeerScript>& r) {
  r.field("min", &TimeerScript::min)
      .field("sec", &TimeerScript::sec)
      .field("gamecond", &TimeerScript::gamecond)
      .field("levelsMin", &TimeerScript::levelsMin)
      .field("timebar", &TimeerScript::timebar)
      .field("percentgText", &TimeerScript::percentgText)
      .field("FuelShortDialoge", &TimeerScript::FuelShortDialoge)
      .field("seconds", &TimeerScript::seconds)
      .field("fuelPercentage", &TimeerScript::fuelPercentage)
      .field("fuelOnceDone", &TimeerScript::fuelOnceDone)
      .handler("settime", &TimeerScript::settime)
      .handler("StartTimeAgain", &TimeerScript::StartTimeAgain)
      .handler("ResetTime", &TimeerScript::ResetTime)
      .handler("StartFuelAgain", &TimeerScript::StartFuelAgain);
}

// A tank never shows more than full, whatever the bar and the minutes say.
int TimeerScript::percentOf(float barValue, float fullMinutes) {
  // A tank with no capacity reads 0, which also avoids dividing by zero. Otherwise the fraction is
  // cut off: 90 units of a 2-minute tank is 90 / 120, so 75.
  if (fullMinutes <= 0) return 0;
  return std::min(100, static_cast<int>(barValue / (fullMinutes * 60.0f) * 100.0f));
}

// A level number past the table plays with the last entry rather than reading outside it.
float TimeerScript::levelMinutes() const {
  if (levelsMin.empty()) return kFreeModeMinutes;
  // With three entries, level 5 gives index 4, clamped to 2; level 0 gives -1, clamped to 0.
  int i = std::clamp(LevelManager::LevelNumber - 1, 0, static_cast<int>(levelsMin.size()) - 1);
  return levelsMin[static_cast<size_t>(i)];
}

void TimeerScript::showPercent(const char* suffix) {
  // The bar is preferred over sec because during a refill sec is already full while the bar is
  // still climbing.
  fuelPercentage = percentOf(timebar ? timebar->value : sec, min);
  if (percentgText) percentgText->text = std::to_string(fuelPercentage) + suffix;
}

void TimeerScript::settime() {
  min = ModeSelection::FreeMoode ? kFreeModeMinutes : levelMinutes();
  sec = min * 60;
  if (timebar) {
    // One bar unit is one second, so a 2-minute tank spans 120 units and each tick removes one.
    timebar->maxValue = sec;
    timebar->setValue(sec);
  }
  showPercent("%");
  startRoutine(TimeRun());
}

void TimeerScript::StartTimeAgain() { startRoutine(TimeRun()); }

gs::Routine TimeerScript::TimeRun() {
  for (;;) {
    co_await gs::waitSeconds(1);
    // Checked before the subtraction, so the tick that reaches 0 still draws it and the failure
    // follows a second later.
    if (sec <= 0) {
      if (gamecond) gamecond->failBecause("The bus ran out of fuel.");
      continue;
    }
    // While the flag is off the routine keeps ticking without using fuel.
    if (!Constants::starttime) continue;
    sec -= 1;
    if (seconds) seconds->text = std::to_string(static_cast<int>(sec));
    if (timebar) timebar->setValue(timebar->value - 1);
    showPercent("%");
    if (fuelPercentage == kFuelWarningPercent && !fuelOnceDone) {
      // Set before the video check, so the warning is spent even when no video is available; in
      // that case only the text turns red and the clock runs on.
      fuelOnceDone = true;
      if (percentgText) percentgText->color = kRed;
      if (AdsManager::CheckRewardedVideoIsAvailable()) {
        if (FuelShortDialoge) FuelShortDialoge->setActive(true);
        lowFuelStop.begin(0);
        stopAllRoutines();
        co_return;
      }
    }
  }
}

// Refills to the mode's own full tank. A refill during the previous one's closing panel takes
// over its pending restart, so the clock never runs twice.
void TimeerScript::ResetTime() {
  // Ends a running tick or an earlier fill, so neither changes the bar during this refill.
  stopAllRoutines();
  cancelInvoke("StartFuelAgain");
  min = ModeSelection::FreeMoode ? kFreeModeMinutes : levelMinutes();
  sec = min * 60;
  if (percentgText) percentgText->color = kGreen;
  startRoutine(FuelBarFill());
}

// One unit of the bar per frame, then the bar's panel closes and the clock restarts after it.
gs::Routine TimeerScript::FuelBarFill() {
  for (;;) {
    co_await gs::nextFrame();
    // A bar at 30 of 120 takes 90 frames to fill. Without a bar the closing step follows on the
    // first frame.
    if (timebar && timebar->value != timebar->maxValue) {
      timebar->setValue(timebar->value + 1);
      showPercent(" %");
      continue;
    }
    stopAllRoutines();
    float wait = 0;
    gs::SceneObject* panel = timebar ? timebar->object().parent() : nullptr;
    if (auto* anim = panel ? panel->getComponent<gs::Animator>() : nullptr) {
      anim->setBool("open", false);
      anim->setBool("close", true);
      wait = anim->currentStateLength();
    }
    // The clock waits for the length of the animator's current state, or 0 seconds when there is
    // no panel or animator. The name must match the one ResetTime cancels.
    invoke("StartFuelAgain", wait);
    co_return;
  }
}

void TimeerScript::StartFuelAgain() {
  if (VehicleManager::vehicleManager) VehicleManager::vehicleManager->StopVehicle(false);
  startRoutine(TimeRun());
}
