#include "game/frontend/Turntable.h"

#include "platform/time/time.h"

GS_REGISTER(Turntable)

void Turntable::update() {
  object().rotateAround(gs::Vec3(0, 1, 0), degreesPerSecond * gs::Time::deltaTime());
}
