#pragma once
// The simpler bay detector a vehicle can carry instead of the bus mission: standing on all four
// corner sensors of a bay fills its bar and, once full, ends the level 1.5 s later.
#include "platform/scene/scene.h"

class CameraController;
class GameCompleteScript;
class GameControl;

class checkparking : public gs::Component {
  GS_COMPONENT(checkparking)
 public:
  static void reflect(gs::Reflector<checkparking>& r);
  gs::Ref<gs::SceneObject> parkingbar;  // an Image with a fill
  gs::Ref<gs::SceneObject> controls;
  gs::Ref<GameCompleteScript> gamecond;
  static inline bool parksucces = false;
  // Walkers that reached the vehicle; each adds one.
  static inline int passengerloadcount = 0;
  gs::Ref<CameraController> campos;
  gs::Ref<GameControl> controllers;

  void start() override;
  void update() override;
  void onTriggerEnter(gs::SceneObject& other) override;
  void onTriggerStay(gs::SceneObject& other) override;
  void onTriggerExit(gs::SceneObject& other) override;
  void onCollisionEnter(const gs::Collision& c) override;
  bool filling() const { return parkingcomplete; }

 private:
  void completed();
  gs::Routine gamecolpete();
  bool park[4] = {false, false, false, false};
  float traficspeed = 0;
  bool parkingcomplete = false;
  bool done = false;
};
