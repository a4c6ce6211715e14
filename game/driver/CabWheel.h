#pragma once
// The cab's steering wheel model: turned about its column by the same wheel angle the driver's
// hands follow (the steered wheels' angle geared up by hands::kWheelPerSteer, within the lock).
#include "platform/scene/scene.h"

class CabWheel : public gs::Component {
  GS_COMPONENT(CabWheel)
 public:
  void start() override;
  void update() override;
  float angle() const { return wheelAngle; }  // degrees, + turns clockwise as the driver sees it

 private:
  gs::Quat base{1, 0, 0, 0};
  float wheelAngle = 0;
};
