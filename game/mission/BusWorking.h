#pragma once
// The mission on every drivable bus: reacts to the volumes and objects it meets by their tags
// (fuel stops, checkposts, rain, water, people, parking bays), opens and closes its doors, picks
// and counts the passengers at a stop and hands the bus back once they sit.
#include "game/camera/CameraController.h"
#include "platform/scene/scene.h"

class GPSSystem;
class GameCompleteScript;
class GameControl;
class TimeerScript;
class SoundManager;

class BusWorking : public gs::Component, public CameraSubject {
  GS_COMPONENT(BusWorking)
 public:
  static void reflect(gs::Reflector<BusWorking>& r);
  gs::Ref<CameraController> camcontrol;
  gs::Ref<gs::SceneObject> doors;
  gs::Ref<gs::SceneObject> passengers;
  gs::Ref<GPSSystem> gPSSystem;
  gs::Ref<gs::SceneObject> parkingbar;  // an Image with a fill
  gs::Ref<gs::SceneObject> vehicleControls;
  gs::Ref<gs::SceneObject> busdoorbtn;
  int passengersTotalCount = 0;
  int inBusPassengersTotalCount = 0;
  // Passengers seated at this stop; each seated passenger adds one.
  static inline int passengerSittingCount = 0;
  static inline int passengerStandingCount = 0;
  gs::Ref<GameCompleteScript> gamecond;
  gs::Ref<gs::SceneObject> TurnArround;
  gs::Ref<GameControl> controller;
  gs::Ref<gs::SceneObject> fuelBars;
  gs::Ref<TimeerScript> time;
  gs::Ref<gs::SceneObject> SpeedUppassengers;
  gs::Ref<gs::SceneObject> MiniMap;
  gs::Ref<SoundManager> sound;
  gs::Ref<gs::SceneObject> rainEffect;
  gs::Ref<gs::SceneObject> directionalLight;
  gs::Ref<gs::SceneObject> warningText;
  float camDistance = 15;
  float camHeight = 5;
  gs::Ref<gs::SceneObject> Hands;
  gs::Ref<gs::SceneObject> Character;

  float chaseDistance() const override { return camDistance; }
  float chaseHeight() const override { return camHeight; }
  gs::SceneObject* driverBody() const override { return Character.get(); }
  gs::SceneObject* cockpitHands() const override { return Hands.get(); }

  void onEnable() override;
  void onDisable() override;
  void start() override;
  void onTriggerEnter(gs::SceneObject& other) override;
  void onTriggerStay(gs::SceneObject& other) override;
  void onTriggerExit(gs::SceneObject& other) override;
  void onCollisionEnter(const gs::Collision& c) override;

  void OpenDoor(bool temp);
  void selectPassengers();
  void checkpassengerSitting();
  void BackToControls();
  void SetFuelBar();
  void CheckComplete();
  void CheckParkingCompletion();
  void GameComplete();
  void miniMapDelay_Off();
  void seatLatecomers();

  // Slower than this (m/s) the bus counts as standing: a bus resting on its wheels still reads
  // about 1e-6.
  static constexpr float kMovingSpeed = 0.005f;
  // Scaled seconds after a stop begins by which every chosen passenger is seated.
  static constexpr float kSeatDeadline = 40;

  // Run-time state, read by tests and watches.
  int bayCount() const { return taskTotal; }
  int chosenPassengers() const { return rand; }
  bool facingBay() const { return checkDirection; }
  bool barFilling() const { return parkingcomplete; }
  bool boardingDone() const { return passengerLoaded; }
  gs::SceneObject* bay() const { return parkingobj.get(); }

 private:
  void passengerTouched(gs::SceneObject& person);
  void board(gs::SceneObject& person);
  void fuelStop(gs::SceneObject& pump);
  void salute(gs::SceneObject& soldier);
  void rain(bool inside);
  void directionEntered(gs::SceneObject& volume);
  void cornerStay(int corner, gs::SceneObject& sensor);
  void cornerExit(int corner);
  void freeze(bool frozen);
  gs::Routine ParkingBarFillUp();
  gs::Routine disableAnim(gs::Ref<gs::SceneObject> soldier);

  bool park[4] = {false, false, false, false};
  gs::Ref<gs::SceneObject> parkingobj;
  gs::Ref<gs::SceneObject> stationPassengers;
  std::vector<gs::Ref<gs::SceneObject>> chosen;  // the passengers sent at this stop
  bool parkingcomplete = false;
  bool parkingCompletedCheck = false;
  int rand = 0;
  int taskTotal = 0;
  bool checkDirection = false;
  bool checkPassengers = false;
  bool passengerLoaded = false;
  bool atStop = false;  // from a bay's completion until the controls come back
};
