#pragma once
// Shows which mode the mode screen will play: the career card's mark or the free card's.
#include "platform/scene/scene.h"

class ModeMarker : public gs::Component {
  GS_COMPONENT(ModeMarker)
 public:
  static void reflect(gs::Reflector<ModeMarker>& r) {
    r.field("careerMark", &ModeMarker::careerMark).field("freeMark", &ModeMarker::freeMark);
  }
  gs::Ref<gs::SceneObject> careerMark, freeMark;
  void update() override;
};
