#include "game/traffic/RotateCoin.h"

#include "platform/time/time.h"

GS_REGISTER(RotateCoin)

void RotateCoin::reflect(gs::Reflector<RotateCoin>& r) {
  r.field("rotationvalue", &RotateCoin::rotationvalue);
}

// Scaled frame time carries the time scale: still in pause, twice as fast at 2, alike at any rate.
void RotateCoin::update() {
  float degrees = rotationvalue * gs::Time::deltaTime() * 60.0f;
  object().setLocalRotation(object().localRotation() * gs::eulerDegrees({0, 0, degrees}));
}
