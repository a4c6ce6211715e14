#pragma once
// The mission component on every drivable bus. For now it carries what the cameras and the level
// set-up read from a bus (camera distance and height, the driver's body and hands); the reactions
// to bays, fuel stops, checkposts and water join it with the mission work.
#include "platform/scene/scene.h"

class BusWorking : public gs::Component {
  GS_COMPONENT(BusWorking)
 public:
  static void reflect(gs::Reflector<BusWorking>& r);
  float camDistance = 15;
  float camHeight = 5;
  gs::Ref<gs::SceneObject> Hands;
  gs::Ref<gs::SceneObject> Character;
  gs::Ref<gs::SceneObject> passengers;
  gs::Ref<gs::SceneObject> doors;
  static inline int passengerSittingCount = 0;  // passengers seated on board this level
};
