#pragma once
// The first-person hands of the cockpit view: each hand sits on its goal, which the `hands`
// component beside it walks round the rim with the wheel, while the forearms keep the column's
// frame (so a turning wheel never swings an arm across the windscreen).
#include "platform/scene/scene.h"

class CockpitHands : public gs::Component {
  GS_COMPONENT(CockpitHands)
 public:
  gs::Ref<gs::SceneObject> leftHand, rightHand;
  void lateUpdate() override;
};
