#pragma once
// On a stop's bay: shows the passenger group made for the bus model being driven.
#include "platform/scene/scene.h"

class PassengersPAthSettig : public gs::Component {
  GS_COMPONENT(PassengersPAthSettig)
 public:
  void start() override;
};
