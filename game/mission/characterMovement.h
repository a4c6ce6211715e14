#pragma once
// A walker who heads for the stop's door spot (the active object tagged "door") and pays the
// fare when the bus stands in front of it: 1000 cash, shown at once, and the walker is gone. It
// keeps the heading the scene gave it, so the scene turns it towards the door spot.
#include "platform/scene/scene.h"

namespace gs {
class Text;
}

class characterMovement : public gs::Component {
  GS_COMPONENT(characterMovement)
 public:
  static void reflect(gs::Reflector<characterMovement>& r);
  gs::Ref<gs::SceneObject> dollar;  // the cash reward animation
  gs::Ref<gs::Text> cashtext;       // the HUD cash display

  static constexpr float kStep = 0.06f;  // metres per frame
  static constexpr float kEyes = 1.5f;   // the ray's height over the feet
  static constexpr float kReach = 1.0f;  // the ray's length
  static constexpr int kFare = 1000;

  void update() override;

 private:
  void pay();
  gs::Ref<gs::SceneObject> temp;
};
