#include "game/mission/BusWorking.h"

GS_REGISTER(BusWorking)

void BusWorking::reflect(gs::Reflector<BusWorking>& r) {
  r.field("camDistance", &BusWorking::camDistance)
      .field("camHeight", &BusWorking::camHeight)
      .field("Hands", &BusWorking::Hands)
      .field("Character", &BusWorking::Character)
      .field("passengers", &BusWorking::passengers)
      .field("doors", &BusWorking::doors);
}
