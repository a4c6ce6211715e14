/*
 * Runs the garage screen. The arrow buttons go through show, which swaps the visible model, stores
 * its index in the preferences and refreshes the name and the four bars. Each bar is animated by
 * its own barFill routine, and SetProperties stops the old routines before it starts new ones. The
 * level is told of the choice only through the stored preference, so Play has nothing to pass on.
 * Cash lives in the preferences too, and setcash copies it to the label after a reward.
 */
#include "game/frontend/vehicleSelection.h"

#include "game/frontend/MenuButtons.h"
#include "game/services/AdsManager.h"
#include "game/state/Keys.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/prefs/prefs.h"

GS_REGISTER(vehicleSelection)

void vehicleSelection::reflect(gs::Reflector<vehicleSelection>& r) {
  r.field("vehicle", &vehicleSelection::vehicle)
      .field("cashtext", &vehicleSelection::cashtext)
      .field("sound", &vehicleSelection::sound)
      .field("SpeedBar", &vehicleSelection::SpeedBar)
      .field("engineBar", &vehicleSelection::engineBar)
      .field("SteerBar", &vehicleSelection::SteerBar)
      .field("Powerbar", &vehicleSelection::Powerbar)
      .field("SpeedBarValue", &vehicleSelection::SpeedBarValue)
      .field("EngineBarValue", &vehicleSelection::EngineBarValue)
      .field("SteerBarValue", &vehicleSelection::SteerBarValue)
      .field("PowerBarValue", &vehicleSelection::PowerBarValue)
      .field("rewardedVideoBtn", &vehicleSelection::rewardedVideoBtn)
      .field("nametext", &vehicleSelection::nametext)
      .field("busnames", &vehicleSelection::busnames)
      .field("vehiclecount", &vehicleSelection::vehiclecount)
      .field("watchvideorun", &vehicleSelection::watchvideorun)
      .handler("NextVehicle", &vehicleSelection::NextVehicle)
      .handler("PrevVehicle", &vehicleSelection::PrevVehicle)
      .handler("Play", &vehicleSelection::Play)
      .handler("Back", &vehicleSelection::Back)
      .handler("ButtonReleased", &vehicleSelection::ButtonReleased)
      .handler("WatchVideo", &vehicleSelection::WatchVideo)
      .handler("resetVeriable", &vehicleSelection::resetVeriable);
}

// Entering the garage puts the stored choice back to bus 0. Video availability is asked once here,
// so the reward buttons stay hidden if no video is ready at this moment.
void vehicleSelection::start() {
  gs::Prefs::setInt(Keys::vehicle, 0);
  setcash();
  setname();
  SetProperties(0);
  if (AdsManager::CheckRewardedVideoIsAvailable()) return;
  for (auto& b : rewardedVideoBtn) menu::setActive(b, false);
}

void vehicleSelection::update() {
  if (gs::Input::get().backKeyDown()) menu::loadRelative(*this, -1);
}

void vehicleSelection::show(int index) {
  // An empty garage must leave here, because the wrap below divides by the child count.
  if (!vehicle || vehicle->childCount() == 0) return;
  int count = static_cast<int>(vehicle->childCount());
  // The old model is hidden while vehiclecount still holds its index; after the next line that
  // index is gone.
  if (auto* old = vehicle->child(vehiclecount)) old->setActive(false);
  // The remainder of a negative number is negative in C++, so count is added before the second
  // remainder. With 5 buses, -1 gives -1, then 4, and stays 4; index 5 gives 0.
  vehiclecount = (index % count + count) % count;
  vehicle->child(vehiclecount)->setActive(true);
  gs::Prefs::setInt(Keys::vehicle, vehiclecount);
  setname();
  SetProperties(vehiclecount);
}

void vehicleSelection::NextVehicle(gs::SceneObject* button) {
  menu::click(sound);
  menu::pressLook(button);
  show(vehiclecount + 1);
}

void vehicleSelection::PrevVehicle(gs::SceneObject* button) {
  menu::click(sound);
  menu::pressLook(button);
  show(vehiclecount - 1);
}

void vehicleSelection::Play(gs::SceneObject* button) {
  menu::click(sound);
  menu::pressLook(button);
  gs::logLine("vehicle no : " + std::to_string(gs::Prefs::getInt(Keys::vehicle)));
  menu::loadRelative(*this, 1);
}

// Back from the garage always goes to the level list, also when free drive skipped it.
void vehicleSelection::Back(gs::SceneObject* button) {
  menu::click(sound);
  menu::pressLook(button);
  menu::loadRelative(*this, -1);
}

void vehicleSelection::ButtonReleased(gs::SceneObject* button) { menu::releaseLook(button); }

// Pays at the request, before the video plays; one payment per 12 s of game time.
void vehicleSelection::WatchVideo() {
  // WatchVideo checks availability again, since it may have changed after start.
  if (watchvideorun || !AdsManager::CheckRewardedVideoIsAvailable()) return;
  AdsManager::ShowRewardedVideo();
  watchvideorun = true;
  RecieveReward();
  // Until this delayed call clears watchvideorun, further requests return at the top of WatchVideo
  // and pay nothing.
  invoke("resetVeriable", rewardBlockSeconds);
}

void vehicleSelection::resetVeriable() { watchvideorun = false; }

void vehicleSelection::RecieveReward() {
  gs::Prefs::setInt(Keys::cash, gs::Prefs::getInt(Keys::cash) + videoReward);
  setcash();
}

void vehicleSelection::setcash() {
  if (cashtext) cashtext->text = std::to_string(gs::Prefs::getInt(Keys::cash));
}

void vehicleSelection::setname() {
  // A bus without an entry in busnames leaves the previous text standing.
  if (!nametext || vehiclecount >= static_cast<int>(busnames.size())) return;
  nametext->text = busnames[vehiclecount];
}

void vehicleSelection::resetBars() {
  for (auto* bar : {&SpeedBar, &engineBar, &SteerBar, &Powerbar})
    if (*bar) (*bar)->setFillAmount(0);
}

void vehicleSelection::SetProperties(int vehicleno) {
  // Fills still running for the previous bus must stop before the bars are emptied, or two
  // routines would raise the same bar towards different targets.
  stopAllRoutines();
  resetBars();
  auto value = [vehicleno](const std::vector<float>& values) {
    // A bus beyond the end of a value list gets a target of 0.
    return vehicleno < static_cast<int>(values.size()) ? values[vehicleno] : 0.0f;
  };
  startRoutine(barFill(SpeedBar, value(SpeedBarValue)));
  startRoutine(barFill(engineBar, value(EngineBarValue)));
  startRoutine(barFill(SteerBar, value(SteerBarValue)));
  startRoutine(barFill(Powerbar, value(PowerBarValue)));
}

// Grows 0.02 a frame and stops at the first step past the target; a target of 1 or more keeps
// the full bar waiting until the next bus change stops it.
gs::Routine vehicleSelection::barFill(gs::Ref<gs::Image> bar, float target) {
  // The test is strict, so even a target of 0 takes one step and ends at 0.02.
  while (bar && !(bar->fillAmount > target)) {
    co_await gs::nextFrame();
    // The image may have gone while the routine was waiting, so the reference is tested again
    // before use.
    if (!bar) co_return;
    bar->setFillAmount(bar->fillAmount + 0.02f);
  }
}
