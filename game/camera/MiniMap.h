#pragma once
// The minimap's top-down camera: hovers above its follow target, turned with the target's
// heading so the way ahead is always up.
#include "platform/scene/scene.h"

class MiniMap : public gs::Component {
  GS_COMPONENT(MiniMap)
 public:
  static void reflect(gs::Reflector<MiniMap>& r);
  gs::Ref<gs::SceneObject> target;
  float height = 120;  // metres above the target
  bool rotateWithTarget = true;
  void lateUpdate() override;
};
