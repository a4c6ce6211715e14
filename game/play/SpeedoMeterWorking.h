#pragma once
// On each bus: the HUD speedometer's digital km/h (refreshed twenty times a second of game time)
// and its needle, turned every frame by the forward or backward speed.
#include "platform/physics/rigid_body.h"
#include "platform/scene/scene.h"
#include "platform/ui/text.h"
#include "platform/vehicle/vehicle_physics.h"

class SpeedoMeterWorking : public gs::Component {
  GS_COMPONENT(SpeedoMeterWorking)
 public:
  static void reflect(gs::Reflector<SpeedoMeterWorking>& r);
  gs::Ref<gs::SceneObject> needleSprite;
  gs::Ref<gs::Text> sppedText;

  void start() override;
  void update() override;
  int shownSpeed() const { return speed; }
  float needleAngle() const { return KMHNeedleRotation; }

 private:
  gs::Routine SpeedoMeter();
  float kph = 0;
  int speed = 0;
  float KMHNeedleRotation = 0;
};
