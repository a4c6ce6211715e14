#pragma once
// The full-screen map: a top-down camera over the bus, heading up like the minimap, shown with
// the game paused until its close button is pressed.
#include "game/state/TimeStop.h"
#include "platform/scene/scene.h"

class MapManager : public gs::Component {
  GS_COMPONENT(MapManager)
 public:
  static void reflect(gs::Reflector<MapManager>& r);
  gs::Ref<gs::SceneObject> mapCamera;
  gs::Ref<gs::SceneObject> MainCamera;
  gs::Ref<gs::SceneObject> MiniMapCanvas;
  gs::Ref<gs::SceneObject> CancelBtn;
  gs::Ref<gs::SceneObject> mainCanvas;
  gs::Ref<gs::SceneObject> mapHint;
  float height = 300;  // metres above the bus

  void zoom();
  void Cancle();
  bool isOpen() const { return open; }

 private:
  void placeOverBus();
  bool open = false;
  TimeStop mapStop;
  // What the map covered, as it was: the cockpit view hides the follow camera and a stop hides
  // the minimap, and closing the map must not bring either back early.
  bool mainCameraWasShown = true;
  bool miniMapWasShown = true;
};
