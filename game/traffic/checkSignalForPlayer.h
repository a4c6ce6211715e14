#pragma once
// The bus's signal probe: two forward rays at the intersection signals ahead, reported to the
// debug log only (running a red light costs nothing).
#include "platform/physics/physics_world.h"
#include "platform/scene/scene.h"

class checkSignalForPlayer : public gs::Component {
  GS_COMPONENT(checkSignalForPlayer)
 public:
  static void reflect(gs::Reflector<checkSignalForPlayer>& r);
  float distance = 25;   // metres, the first ray
  float distance1 = 12;  // metres, the second ray

  void update() override;

 private:
  void firstRay(bool hitSomething);
  void secondRay(bool hitSomething);
  void sayClear(bool& said);
  gs::RaycastHit hit;
  bool detctSignal = false;
  bool detctSignal1 = false;
  bool firstClear_ = false, secondClear_ = false;  // "chalta reh" said since the ray last hit
};
