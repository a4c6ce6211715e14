#pragma once
// A bay marker that blinks: of its first three children one is hidden at a time, moving
// 0, 1, 2, 1 every half second, for as long as the marker is shown.
#include "platform/scene/scene.h"

class ParkingAnimScript : public gs::Component {
  GS_COMPONENT(ParkingAnimScript)
 public:
  static void reflect(gs::Reflector<ParkingAnimScript>&) {}
  void start() override;

 private:
  gs::Routine animate();
};
