#pragma once
// A walker that heads for the last parking bay of the level (its child 2) for as long as it lives.
#include "platform/scene/scene.h"

class PassengerDropMovement : public gs::Component {
  GS_COMPONENT(PassengerDropMovement)
 public:
  static constexpr float kStep = 0.06f;  // m per step, a step every 0.01 s of game time
  void start() override;

 private:
  gs::Routine passengerDrop();
};
