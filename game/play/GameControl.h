#pragma once
// The gameplay scene's controls: the control-scheme choice, pedals, gears, steering buttons,
// horn, radio, indicators, door (the driving half), and the objective, pause, outcome, low-fuel
// and rate-us dialogs with the back key (the dialog half).
#include "game/camera/MirrorViews.h"
#include "game/state/GameEvents.h"
#include "game/state/TimeStop.h"
#include "platform/scene/scene.h"

class SoundManager;
class TimeerScript;
class VehicleInputBridge;

class GameControl : public gs::Component, public GearSource {
  GS_COMPONENT(GameControl)
 public:
  static void reflect(gs::Reflector<GameControl>& r);
  static inline GameControl* gameController = nullptr;
  // true = passengers walk into the bus, false = out of it.
  static inline gs::Event<bool> door;
  // true = the doors open, false = they close (game/state holds it, for the sound manager).
  static inline gs::Event<bool>& BusDoorEvent = busDoorEvent;

  // Driving HUD.
  gs::Ref<gs::SceneObject> originalBreak, fakeBreak;
  gs::Ref<gs::SceneObject> gearDrive, gearReverse, gearDriveActive, gearReverseActive;
  gs::Ref<gs::SceneObject> HandBreak;
  gs::Ref<gs::SceneObject> controldialoge;
  gs::Ref<gs::SceneObject> steercontrols;
  gs::Ref<gs::SceneObject> steerWheelUI;
  gs::Ref<SoundManager> sound;
  gs::Ref<gs::SceneObject> leftSignalActiveBtn, rightSignalActiveBtn, parkingSignalActiveBtn;
  gs::Ref<gs::SceneObject> busdoorbtn;
  gs::Ref<gs::SceneObject> vehicleUiControls;
  gs::Ref<TimeerScript> timersScript;
  gs::Ref<gs::SceneObject> directionalLight;
  // Dialogs.
  gs::Ref<gs::SceneObject> pauseDialoge;
  gs::Ref<gs::SceneObject> ObjectiveDialoge;
  gs::Ref<gs::SceneObject> fuelDialoge;
  gs::Ref<gs::SceneObject> fuelbar;
  gs::Ref<gs::SceneObject> rateUsDialoge;

  void onEnable() override;
  void onDisable() override;
  void start() override;
  void update() override;

  // Driving half.
  void setDefaultControls(gs::SceneObject* bus);
  void TiltControl();
  void SteeringControl();
  void ButtonControl();
  void RaceButtonPressed();
  void RaceButtonReleased();
  void ReverseButtonPressed();
  void ReverseButtonReleased();
  void BreakButtonPressed();
  void BreakButtonReleased();
  void DriveGearPress(gs::SceneObject* obj);
  void ReverseGearPress(gs::SceneObject* obj);
  void DriveGearActivePress(gs::SceneObject* obj);
  void ReverseActivePress(gs::SceneObject* obj);
  void ButtonReleased(gs::SceneObject* obj);
  void SteerBtn(float value);
  void LeftButtonPressed(gs::SceneObject* obj);
  void RightButtonPressed(gs::SceneObject* obj);
  void LeftButtonReleased(gs::SceneObject* obj);
  void RightButtonReleased(gs::SceneObject* obj);
  void CameraSwitchPressed(gs::SceneObject* obj);
  void CameraSwitchReleased(gs::SceneObject* obj);
  void HornBtnClick(gs::SceneObject* obj);
  void HornBtnOff(gs::SceneObject* obj);
  void radiobtn();
  void leftSignal(gs::SceneObject* btn);
  void rightSignal(gs::SceneObject* btn);
  void ParkingSignal(gs::SceneObject* btn);
  void BusDoor();
  void VehicleControlsActive(bool isActive);

  // Dialog half.
  void objectiveok();
  void PauseButtonClicked(gs::SceneObject* obj);
  void ResumeButtonClicked(gs::SceneObject* obj);
  void RestartButtonClicked(gs::SceneObject* obj);
  void LevelCompleteRestart(gs::SceneObject* obj);
  void NextLevelButtonClicked(gs::SceneObject* obj);
  void MainMenuClicked(gs::SceneObject* obj);
  // Level-complete and level-failed dialogs: plays the attempt back in the replay theatre.
  void ReplayButtonClicked(gs::SceneObject* obj);
  void FuelDialogeNo();
  void FuelWatchVideo();
  void GetFuelReward();
  void RateUs_IlikeIt();
  void RateUs_NotNow();
  void feedBack(gs::SceneObject* obj);
  void OpenOtherUrl(const std::string& url);
  void FastForward(float speed);

  // One frame of the steering buttons' effect on a steer input (per frame, not per second).
  static float steeringStep(float s, float axisValue);
  VehicleInputBridge* bridge() const;
  bool paused() const { return isGamePause; }
  bool signalsOn() const { return isactive; }
  // The manual gearbox's engaged gear, as the selector shows it.
  Gear currentGear() const override;

 private:
  void chooseScheme(bool tilt, bool wheel);
  void applyAccelerator();
  void engageGear(bool drive);
  void updateBrakeLights();
  void leaveFuelDialog();
  void resetSignals();
  void startSignal(gs::SceneObject* lamp, gs::SceneObject* overlay);
  gs::Routine Signalactivated(gs::Ref<gs::SceneObject> temp, gs::Ref<gs::SceneObject> signalbtn);
  void click();
  static void press(gs::SceneObject* obj);
  static void release(gs::SceneObject* obj);
  static void show(const gs::Ref<gs::SceneObject>& o, bool shown);
  static bool shown(const gs::Ref<gs::SceneObject>& o);
  int transmission() const;

  gs::Ref<VehicleInputBridge> vehiclecontrols;
  gs::Ref<gs::SceneObject> backlights;
  gs::Ref<gs::SceneObject> carsignals;
  bool isactive = false;
  bool temp = false;
  float axisValue = 0;
  bool isGamePause = false;
  TimeStop pauseStop;
  bool clockPending = false;  // a scheme was chosen under the pause dialog: the clock starts on resume
  bool raceHeld = false, brakeHeld = false;  // the two pedals, as pressed and not yet released
};
