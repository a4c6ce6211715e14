#pragma once
// Puts the chosen bus on the level's start marker, tags it "Player" and hands it to the cameras,
// the controls and the minimap; other components freeze it and silence it through here.
#include "platform/scene/scene.h"

class CameraController;
class GameControl;
class MiniMap;

class VehicleManager : public gs::Component {
  GS_COMPONENT(VehicleManager)
 public:
  static void reflect(gs::Reflector<VehicleManager>& r);
  static inline int vNo = 0;
  static inline VehicleManager* vehicleManager = nullptr;

  gs::Ref<gs::SceneObject> levels;
  gs::Ref<CameraController> campos;
  gs::Ref<GameControl> controls;
  gs::Ref<MiniMap> miniMap;
  gs::Ref<gs::SceneObject> selectedVehicle;

  void start() override;
  void onDisable() override;
  void onDestroy() override;
  void StopVehicle(bool isStop);
  void PauseVehicleSounds(bool isOn);
  void NextVehicle();

 private:
  void handOver(gs::SceneObject* bus);
  int vehiclenum = 0;
  gs::Ref<gs::SceneObject> busPosition;
  gs::Ref<gs::SceneObject> selectedVehicleAudio;
};
