#pragma once
// The first-person hands of the cockpit view: each hand sits on its goal, which the `hands`
// component beside it walks round the rim with the wheel, turned so that its fingers close round
// the rim where it is; each forearm runs from the wrist back towards the driver's elbow, which
// keeps the column's frame (so a turning wheel never swings an arm across the windscreen).
#include "platform/scene/scene.h"

class CockpitHands : public gs::Component {
  GS_COMPONENT(CockpitHands)
 public:
  gs::Ref<gs::SceneObject> leftHand, rightHand;
  gs::Ref<gs::SceneObject> leftArm, rightArm;  // boxes along their local z, under the same parent
  void lateUpdate() override;
};
