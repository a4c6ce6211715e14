#pragma once
// A checkpost's barrier for the route cars: they queue at the lowered arm (its "TrafficStop"
// child holds them), the arm rises for them as they come into the checkpost's volume and drops
// again behind the last of them. Once the bus has been let through, the arm stays up for good.
#include "platform/scene/scene.h"
#include "platform/time/routine.h"

class CheckpostGate : public gs::Component {
  GS_COMPONENT(CheckpostGate)
 public:
  static void reflect(gs::Reflector<CheckpostGate>& r);
  float riseSeconds = 1.5f;  // how long the arm takes to go up; the cars wait until it is

  void onTriggerEnter(gs::SceneObject& other) override;
  void onTriggerExit(gs::SceneObject& other) override;
  bool open() const { return open_; }

 private:
  void lift();
  void lower();
  void hold(bool on);
  gs::Routine letThrough();
  int cars_ = 0;  // route cars inside the volume
  bool open_ = false, busThrough_ = false;
};
