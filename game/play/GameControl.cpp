/*
 * Turns the HUD's button events into driving inputs, gear and signal state, and moves between the
 * game's dialogs. Pedal handlers record what is held and write to the VehicleInputBridge of the
 * bus passed to setDefaultControls; until that call there is no bridge and they change no inputs.
 * Steering differs: SteerBtn stores only an axis value, and update eases the bridge's steering
 * toward it frame by frame. The dialog handlers share the time scale and the listener volume with
 * GameCompleteScript, so a handler that leaves a frozen screen must restore them.
 */
#include "game/play/GameControl.h"

#include "game/camera/CameraController.h"
#include "game/play/TimeerScript.h"
#include "game/play/VehicleInputBridge.h"
#include "game/services/AdsManager.h"
#include "game/state/Constants.h"
#include "game/state/Keys.h"
#include "game/state/SoundManager.h"
#include "platform/anim/animator.h"
#include "platform/input/input.h"
#include "platform/prefs/prefs.h"
#include "platform/render/light.h"
#include "platform/services/services.h"

GS_REGISTER(GameControl)

void GameControl::reflect(gs::Reflector<GameControl>& r) {
  // FuelWatchVideo invokes GetFuelReward by its string, so renaming that handler has to cover both
  // places.
  r.field("originalBreak", &GameControl::originalBreak)
      .field("fakeBreak", &GameControl::fakeBreak)
      .field("gearDrive", &GameControl::gearDrive)
      .field("gearReverse", &GameControl::gearReverse)
      .field("gearDriveActive", &GameControl::gearDriveActive)
      .field("gearReverseActive", &GameControl::gearReverseActive)
      .field("HandBreak", &GameControl::HandBreak)
      .field("controldialoge", &GameControl::controldialoge)
      .field("steercontrols", &GameControl::steercontrols)
      .field("steerWheelUI", &GameControl::steerWheelUI)
      .field("sound", &GameControl::sound)
      .field("leftSignalActiveBtn", &GameControl::leftSignalActiveBtn)
      .field("rightSignalActiveBtn", &GameControl::rightSignalActiveBtn)
      .field("parkingSignalActiveBtn", &GameControl::parkingSignalActiveBtn)
      .field("busdoorbtn", &GameControl::busdoorbtn)
      .field("vehicleUiControls", &GameControl::vehicleUiControls)
      .field("timersScript", &GameControl::timersScript)
      .field("directionalLight", &GameControl::directionalLight)
      .field("pauseDialoge", &GameControl::pauseDialoge)
      .field("ObjectiveDialoge", &GameControl::ObjectiveDialoge)
      .field("fuelDialoge", &GameControl::fuelDialoge)
      .field("fuelbar", &GameControl::fuelbar)
      .field("rateUsDialoge", &GameControl::rateUsDialoge)
      .field("backlights", &GameControl::backlights)
      .field("carsignals", &GameControl::carsignals)
      .field("isactive", &GameControl::isactive)
      .field("temp", &GameControl::temp)
      .field("axisValue", &GameControl::axisValue)
      .field("isGamePause", &GameControl::isGamePause)
      .handler("TiltControl", &GameControl::TiltControl)
      .handler("SteeringControl", &GameControl::SteeringControl)
      .handler("ButtonControl", &GameControl::ButtonControl)
      .handler("RaceButtonPressed", &GameControl::RaceButtonPressed)
      .handler("RaceButtonReleased", &GameControl::RaceButtonReleased)
      .handler("ReverseButtonPressed", &GameControl::ReverseButtonPressed)
      .handler("ReverseButtonReleased", &GameControl::ReverseButtonReleased)
      .handler("BreakButtonPressed", &GameControl::BreakButtonPressed)
      .handler("BreakButtonReleased", &GameControl::BreakButtonReleased)
      .handler("DriveGearPress", &GameControl::DriveGearPress)
      .handler("ReverseGearPress", &GameControl::ReverseGearPress)
      .handler("DriveGearActivePress", &GameControl::DriveGearActivePress)
      .handler("ReverseActivePress", &GameControl::ReverseActivePress)
      .handler("ButtonReleased", &GameControl::ButtonReleased)
      .handler("SteerBtn", &GameControl::SteerBtn)
      .handler("LeftButtonPressed", &GameControl::LeftButtonPressed)
      .handler("RightButtonPressed", &GameControl::RightButtonPressed)
      .handler("LeftButtonReleased", &GameControl::LeftButtonReleased)
      .handler("RightButtonReleased", &GameControl::RightButtonReleased)
      .handler("CameraSwitchPressed", &GameControl::CameraSwitchPressed)
      .handler("CameraSwitchReleased", &GameControl::CameraSwitchReleased)
      .handler("HornBtnClick", &GameControl::HornBtnClick)
      .handler("HornBtnOff", &GameControl::HornBtnOff)
      .handler("radiobtn", &GameControl::radiobtn)
      .handler("leftSignal", &GameControl::leftSignal)
      .handler("rightSignal", &GameControl::rightSignal)
      .handler("ParkingSignal", &GameControl::ParkingSignal)
      .handler("BusDoor", &GameControl::BusDoor)
      .handler("VehicleControlsActive", &GameControl::VehicleControlsActive)
      .handler("objectiveok", &GameControl::objectiveok)
      .handler("PauseButtonClicked", &GameControl::PauseButtonClicked)
      .handler("ResumeButtonClicked", &GameControl::ResumeButtonClicked)
      .handler("RestartButtonClicked", &GameControl::RestartButtonClicked)
      .handler("LevelCompleteRestart", &GameControl::LevelCompleteRestart)
      .handler("NextLevelButtonClicked", &GameControl::NextLevelButtonClicked)
      .handler("MainMenuClicked", &GameControl::MainMenuClicked)
      .handler("ReplayButtonClicked", &GameControl::ReplayButtonClicked)
      .handler("FuelDialogeNo", &GameControl::FuelDialogeNo)
      .handler("FuelWatchVideo", &GameControl::FuelWatchVideo)
      .handler("GetFuelReward", &GameControl::GetFuelReward)
      .handler("RateUs_IlikeIt", &GameControl::RateUs_IlikeIt)
      .handler("RateUs_NotNow", &GameControl::RateUs_NotNow)
      .handler("feedBack", &GameControl::feedBack)
      .handler("OpenOtherUrl", &GameControl::OpenOtherUrl)
      .handler("FastForward", &GameControl::FastForward);
}

// ---------------------------------------------------------------------------------------------
// Small helpers

void GameControl::show(const gs::Ref<gs::SceneObject>& o, bool shownNow) {
  // Accepts an unset reference, so a scene may leave out optional HUD parts.
  if (o) o->setActive(shownNow);
}
bool GameControl::shown(const gs::Ref<gs::SceneObject>& o) { return o && o->activeSelf(); }
void GameControl::press(gs::SceneObject* obj) {
  // Shrinks the button while held; release puts it back to full size, so a press handler needs a
  // matching release.
  if (obj) obj->setLocalScale(gs::Vec3(0.8f));
}
void GameControl::release(gs::SceneObject* obj) {
  if (obj) obj->setLocalScale(gs::Vec3(1.0f));
}
void GameControl::click() {
  if (sound) sound->ButtonClickSound();
}
int GameControl::transmission() const { return Keys::savedTransmission(); }
VehicleInputBridge* GameControl::bridge() const { return vehiclecontrols.get(); }

// ---------------------------------------------------------------------------------------------
// Lifecycle

void GameControl::onEnable() { gameController = this; }

void GameControl::onDisable() {
  // If another instance has already taken over in onEnable, the pointer is no longer this one and
  // must not be cleared.
  if (gameController == this) {
    gameController = nullptr;
    gs::Engine::current().destroy(this);
  }
}

void GameControl::start() {
  // The gear faces hang under one parent, reached through gearDrive, so hiding it removes the
  // whole selector.
  gs::SceneObject* selector = gearDrive ? gearDrive->parent() : nullptr;
  bool automatic = transmission() == Keys::automatic;
  // In automatic the hand brake has its own button. In manual the brake pedal works the hand
  // brake, so the selector is shown instead.
  show(HandBreak, automatic);
  if (selector) selector->setActive(!automatic);
  if (gs::Prefs::getInt(Keys::shadows) == Keys::switchOff && directionalLight)
    if (auto* light = directionalLight->getComponent<gs::Light>()) light->shadows = false;
  // The end of a level mutes the listener, and NextLevelButtonClicked reloads without raising it,
  // so the new scene does it here.
  engine().listenerVolume = 1;
}

void GameControl::update() {
  // The back key, or the window going to the background, opens the pause dialog during play; it
  // closes nothing, and under the low-fuel dialog (which has frozen the game) it does nothing.
  const gs::Input& in = gs::Input::get();
  bool wantsPause = in.backKeyDown() || in.focusLost();
  if (wantsPause && !Constants::LevelOver && !isGamePause && !shown(fuelDialoge)) PauseButtonClicked(nullptr);
  // The step is per frame, not per second, and the bridge holds the current value, so a bus change
  // carries on from the new bridge's own steering.
  if (auto* b = bridge()) b->steerInput = steeringStep(b->steerInput, axisValue);
}

// Moves the steering 0.1 toward the pressed side, or back to centre when the axis is 0. Near
// centre it snaps: 0.3 goes to 0.2, then 0.1, then 0. The 0.15 threshold keeps rounding from
// leaving a remainder or making the value swing across zero.
float GameControl::steeringStep(float s, float axis) {
  if (axis > 0) return s < 1 ? s + 0.1f : s;
  if (axis < 0) return s > -1 ? s - 0.1f : s;
  if (s > 0) return s < 0.15f ? 0.0f : s - 0.1f;
  if (s < 0) return s > -0.15f ? 0.0f : s + 0.1f;
  return s;
}

// ---------------------------------------------------------------------------------------------
// Driving half

void GameControl::setDefaultControls(gs::SceneObject* bus) {
  // A null bus keeps the previous bridge and lamps. A bus lacking one of these parts leaves that
  // reference empty, which the handlers check for.
  if (!bus) return;
  vehiclecontrols = bus->getComponent<VehicleInputBridge>();
  backlights = bus->findChild("backlights");
  carsignals = bus->findChild("carsignals");
}

// The three schemes are tilt, wheel, and buttons when both flags are false. Choosing one also
// starts the run: starttime lets GameCompleteScript count driving time. Tilt swaps the original
// brake control for the other one.
void GameControl::chooseScheme(bool tilt, bool wheel) {
  Constants::starttime = true;
  Constants::tiltcontrol = tilt;
  Constants::steercontrol = wheel;
  show(controldialoge, false);
  show(steercontrols, !tilt && !wheel);
  show(steerWheelUI, wheel);
  show(fakeBreak, tilt);
  show(originalBreak, !tilt);
  // A scheme chosen while paused must not start the fuel clock, so the call is put off until
  // ResumeButtonClicked.
  if (isGamePause)
    clockPending = true;
  else if (timersScript)
    timersScript->settime();
}

void GameControl::TiltControl() { chooseScheme(true, false); }
void GameControl::SteeringControl() { chooseScheme(false, true); }
void GameControl::ButtonControl() { chooseScheme(false, false); }

// The brake lights burn while either brake is on: the hand brake, or the foot brake (the brake
// pedal in automatic; in manual that pedal is the hand brake).
void GameControl::updateBrakeLights() {
  auto* b = bridge();
  show(backlights, (b && b->handbrakeInput > 0) || (brakeHeld && transmission() != Keys::manual));
}

void GameControl::RaceButtonPressed() {
  // Recorded even without a bridge, because engageGear and ReverseButtonReleased use it to apply
  // the accelerator again later.
  raceHeld = true;
  applyAccelerator();
}

// Applies a held accelerator according to the gear. Manual with reverse showing drives backwards
// through reverseInput; manual with neither lit face showing leaves both inputs alone. Automatic
// sets only forwardInput and does not touch reverseInput, which there belongs to the brake pedal.
void GameControl::applyAccelerator() {
  auto* b = bridge();
  if (!b) return;
  bool manual = transmission() == Keys::manual;
  if (manual && !shown(gearDrive)) {
    if (shown(gearReverse)) {
      b->forwardInput = 0;
      b->reverseInput = 1;
    }
    return;
  }
  b->forwardInput = 1;
  // In manual, reverseInput comes from the accelerator, so changing from reverse to drive with it
  // held has to clear the old value.
  if (manual) b->reverseInput = 0;
}

// A pedal let go leaves the other one, still held, working: the brake pedal keeps braking after
// the accelerator is released, and the accelerator drives again once the brake is.
void GameControl::RaceButtonReleased() {
  raceHeld = false;
  auto* b = bridge();
  if (!b) return;
  b->forwardInput = 0;
  // In automatic a held brake pedal keeps its 1. In manual the pedal acts through handbrakeInput,
  // so 0 is right whether it is held or not.
  b->reverseInput = brakeHeld && transmission() != Keys::manual ? 1.0f : 0.0f;
}

void GameControl::ReverseButtonPressed() {
  brakeHeld = true;
  auto* b = bridge();
  if (!b) return;
  // The manual pedal is the hand brake and leaves the forward and reverse inputs as they are.
  if (transmission() == Keys::manual) {
    BreakButtonPressed();
    return;
  }
  // Braking in automatic cuts the drive, but raceHeld still remembers the accelerator for when the
  // brake is let go.
  b->forwardInput = 0;
  b->reverseInput = 1;
  updateBrakeLights();
}

void GameControl::ReverseButtonReleased() {
  brakeHeld = false;
  auto* b = bridge();
  if (!b) return;
  if (transmission() == Keys::manual) {
    BreakButtonReleased();
    return;
  }
  // Both are cleared before the accelerator is applied again, because in automatic
  // applyAccelerator would leave the old reverseInput at 1.
  b->forwardInput = b->reverseInput = 0;
  if (raceHeld) applyAccelerator();
  updateBrakeLights();
}

void GameControl::BreakButtonPressed() {
  // Written before updateBrakeLights, which reads it back from the bridge.
  if (auto* b = bridge()) b->handbrakeInput = 1;
  updateBrakeLights();
}

void GameControl::BreakButtonReleased() {
  if (auto* b = bridge()) b->handbrakeInput = 0;
  updateBrakeLights();
}

// The selector has a drive slot and a reverse slot, each showing its lit face (engaged) or its dim
// face (press to engage). Every change sets all four faces, so a slot never shows both faces or
// none: the lit faces switch to the other gear, the dim faces engage their own.
void GameControl::engageGear(bool drive) {
  show(gearDrive, drive);
  show(gearDriveActive, !drive);
  show(gearReverse, !drive);
  show(gearReverseActive, drive);
  // A held accelerator drives the gear now on show, so the selector never shows one gear while
  // the bus is driven in the other.
  if (raceHeld) applyAccelerator();
}

// No gear is stored: the lit faces on the HUD are the gear, so anything that shows or hides them
// also shifts. With neither face lit a manual gearbox is in neutral.
GearSource::Gear GameControl::currentGear() const {
  if (transmission() != Keys::manual) return Gear::automatic;
  if (shown(gearReverse)) return Gear::reverse;
  return shown(gearDrive) ? Gear::drive : Gear::neutral;
}

// The argument names the gear to engage, not the face pressed: pressing the lit drive face passes
// false and engages reverse.
void GameControl::DriveGearPress(gs::SceneObject*) { engageGear(false); }
void GameControl::ReverseGearPress(gs::SceneObject*) { engageGear(true); }
void GameControl::DriveGearActivePress(gs::SceneObject*) { engageGear(true); }
void GameControl::ReverseActivePress(gs::SceneObject*) { engageGear(false); }

void GameControl::ButtonReleased(gs::SceneObject* obj) { release(obj); }
// Only stores the axis. It stays in force until the next call, so letting go of a steering button
// has to send 0.
void GameControl::SteerBtn(float value) { axisValue = value; }
void GameControl::LeftButtonPressed(gs::SceneObject* obj) { press(obj); }
void GameControl::RightButtonPressed(gs::SceneObject* obj) { press(obj); }
void GameControl::LeftButtonReleased(gs::SceneObject* obj) { release(obj); }
void GameControl::RightButtonReleased(gs::SceneObject* obj) { release(obj); }
void GameControl::CameraSwitchPressed(gs::SceneObject* obj) { press(obj); }
void GameControl::CameraSwitchReleased(gs::SceneObject* obj) { release(obj); }

void GameControl::HornBtnClick(gs::SceneObject* obj) {
  press(obj);
  if (sound) sound->HornSound();
}

void GameControl::HornBtnOff(gs::SceneObject* obj) {
  release(obj);
  if (sound) sound->HornSoundoff();
}

void GameControl::radiobtn() {
  click();
  if (sound) sound->RadioSounds();
}

// The three signal buttons share one on/off state: any press while a signal blinks turns all off.
void GameControl::resetSignals() {
  // Without this the running blink would light its lamp again after its next wait.
  stopAllRoutines();
  // With left blinking, isactive is true; pressing right makes it false, so rightSignal stops
  // early and all lamps stay dark. A second press on right starts it.
  isactive = !isactive;
  if (carsignals) {
    // Child 0 holds the right lamps and child 1 the left, an order the bus model has to keep.
    if (auto* right = carsignals->child(0)) right->setActive(false);
    if (auto* left = carsignals->child(1)) left->setActive(false);
  }
  show(leftSignalActiveBtn, false);
  show(rightSignalActiveBtn, false);
  show(parkingSignalActiveBtn, false);
}

void GameControl::startSignal(gs::SceneObject* lamp, gs::SceneObject* overlay) {
  // With neither lamp nor overlay the routine would only tick, with nothing to show for it.
  if (lamp || overlay) startRoutine(Signalactivated(lamp, overlay));
}

void GameControl::leftSignal(gs::SceneObject*) {
  resetSignals();
  if (!isactive) return;
  // The hazard signal blinks this parent object and may have been stopped in its dark phase, which
  // would hide the lamp inside it.
  show(carsignals, true);
  startSignal(carsignals ? carsignals->child(1) : nullptr, leftSignalActiveBtn.get());
}

void GameControl::rightSignal(gs::SceneObject*) {
  resetSignals();
  if (!isactive) return;
  show(carsignals, true);
  startSignal(carsignals ? carsignals->child(0) : nullptr, rightSignalActiveBtn.get());
}

// Hazard: the whole "carsignals" object blinks with both lamp groups lit inside it.
void GameControl::ParkingSignal(gs::SceneObject*) {
  resetSignals();
  if (!isactive || !carsignals) return;
  if (auto* right = carsignals->child(0)) right->setActive(true);
  if (auto* left = carsignals->child(1)) left->setActive(true);
  // Starts dark, so the lamps come on together with the overlay and the first tick when the
  // routine shows the parent.
  carsignals->setActive(false);
  startSignal(carsignals.get(), parkingSignalActiveBtn.get());
}

// 0.3 s lit with a tick, 0.5 s dark, for as long as the signal is on.
gs::Routine GameControl::Signalactivated(gs::Ref<gs::SceneObject> lamp, gs::Ref<gs::SceneObject> overlay) {
  // The references are taken by value, so the coroutine keeps its own copies across the waits
  // after the caller has returned.
  for (;;) {
    show(lamp, true);
    show(overlay, true);
    if (sound) sound->signalBlinkSounds();
    // The waits run on game time: a frozen game holds the lamps as they are, and a time scale of 2
    // blinks twice as fast.
    co_await gs::waitSeconds(0.3);
    show(lamp, false);
    show(overlay, false);
    co_await gs::waitSeconds(0.5);
  }
}

void GameControl::BusDoor() {
  // door alternates its value from press to press, while BusDoorEvent raises true each time, so
  // listeners to the latter cannot tell the two directions apart by its value.
  temp = !temp;
  door.raise(temp);
  BusDoorEvent.raise(true);
  // Hiding the button prevents another press during boarding. This method neither shows it again
  // nor takes the scale back from 2.
  show(busdoorbtn, false);
  gs::Time::setTimeScale(2);
}

void GameControl::VehicleControlsActive(bool isActive) { show(vehicleUiControls, isActive); }

// ---------------------------------------------------------------------------------------------
// Dialog half

void GameControl::objectiveok() {
  click();
  show(ObjectiveDialoge, false);
  // The game's clock is still not running here; it starts once a scheme is picked and chooseScheme
  // runs.
  show(controldialoge, true);
}

void GameControl::PauseButtonClicked(gs::SceneObject*) {
  // Set at once, because update checks it to avoid opening the dialog again and chooseScheme to
  // hold back the clock.
  isGamePause = true;
  click();
  pauseStop.begin(0);
  show(pauseDialoge, true);
  engine().listenerVolume = 0;
}

void GameControl::ResumeButtonClicked(gs::SceneObject*) {
  isGamePause = false;
  click();
  // Closes the stop opened by begin in PauseButtonClicked, so the two calls have to stay paired.
  pauseStop.end();
  show(pauseDialoge, false);
  engine().listenerVolume = 1;
  // Starts the fuel clock that chooseScheme put off. The flag is then cleared, so a later pause
  // and resume does not set the clock again.
  if (clockPending && timersScript) timersScript->settime();
  clockPending = false;
}

void GameControl::RestartButtonClicked(gs::SceneObject*) {
  click();
  // The end of a level leaves the time scale at 0, so it goes back to 1 before the reload. The
  // saved level is untouched, so the same one is played again.
  gs::Time::setTimeScale(1);
  engine().listenerVolume = 1;
  engine().loadScene(engine().activeSceneIndex());
}

// The completed level was already advanced past; after the last level it wrapped to 1, and
// stepping back from there replays the last level rather than writing level 0.
void GameControl::LevelCompleteRestart(gs::SceneObject*) {
  click();
  gs::Time::setTimeScale(1);
  engine().listenerVolume = 1;
  // After completing level 5 the saved level is 6, so 5 is written back and replayed.
  int level = Keys::savedLevel() - 1;
  gs::Prefs::setInt(Keys::levelNo, level >= 1 ? level : Keys::careerLevels);
  engine().loadScene(engine().activeSceneIndex());
}

void GameControl::NextLevelButtonClicked(gs::SceneObject*) {
  click();
  gs::Time::setTimeScale(1);
  // The same scene is loaded again: LevelComplete has already saved the next level number. Raising
  // the volume is left to start.
  engine().loadScene(engine().activeSceneIndex());
}

void GameControl::MainMenuClicked(gs::SceneObject*) {
  click();
  gs::Time::setTimeScale(1);
  engine().loadScene(1);
  engine().listenerVolume = 1;
}

// The theatre plays the attempt after this frame and comes back to this dialog as it stands.
void GameControl::ReplayButtonClicked(gs::SceneObject*) {
  click();
  if (!gs::Services::theatre().requestReplay()) gs::logLine("replay: no attempt to play back");
}

// The low-fuel offer froze the game; leaving it puts back the scale it froze (2 while boarding).
void GameControl::leaveFuelDialog() {
  show(fuelDialoge, false);
  if (timersScript)
    timersScript->lowFuelStop.end();
  else
    gs::Time::setTimeScale(1);
}

void GameControl::FuelDialogeNo() {
  click();
  leaveFuelDialog();
  // Declining lets the fuel clock go on with what is left, while GetFuelReward resets it.
  if (timersScript) timersScript->StartTimeAgain();
}

void GameControl::FuelWatchVideo() {
  leaveFuelDialog();
  // The dialog is already closed, so with no video available the game goes on as if the offer had
  // been declined.
  if (!AdsManager::CheckRewardedVideoIsAvailable()) {
    if (timersScript) timersScript->StartTimeAgain();
    return;
  }
  // The refill is scheduled before the video is shown and comes from this delayed call.
  invoke("GetFuelReward", 0.5f);
  AdsManager::ShowRewardedVideo();
}

void GameControl::GetFuelReward() {
  leaveFuelDialog();
  if (auto* anim = fuelbar ? fuelbar->getComponent<gs::Animator>() : nullptr) {
    // Both flags are set, so the animator does not hold open and close as true at the same time.
    anim->setBool("close", false);
    anim->setBool("open", true);
  }
  if (timersScript) timersScript->ResetTime();
}

void GameControl::RateUs_IlikeIt() {
  click();
  show(rateUsDialoge, false);
  AdsManager::RateUs();
  // LevelComplete checks for this value and then neither counts nor asks for a review again.
  gs::Prefs::setInt(Keys::rateUsCounter, Keys::rateUsNever);
}

void GameControl::RateUs_NotNow() {
  click();
  // The counter is not changed, so review requests keep coming at their usual spacing.
  show(rateUsDialoge, false);
}

void GameControl::feedBack(gs::SceneObject* obj) {
  press(obj);
  click();
  // Opens the rating page as RateUs_IlikeIt does, but leaves the counter alone, so later review
  // requests are still made.
  AdsManager::RateUs();
}

void GameControl::OpenOtherUrl(const std::string& url) {
  click();
  AdsManager::OpenUrl(url);
}

// Overwrites whatever scale is in force, including the 2 set by BusDoor; a speed of 0 would freeze
// the game.
void GameControl::FastForward(float speed) { gs::Time::setTimeScale(speed); }
