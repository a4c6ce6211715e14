#include "game/state/Keys.h"

#include "platform/prefs/prefs.h"

namespace Keys {

std::string unlockLevel(int n) { return unlockLevelPrefix + std::to_string(n); }

float savedRenderScale() {
  return gs::Prefs::getFloat(renderScale, static_cast<float>(gs::Prefs::getInt(renderScale)));
}

float savedTiltSens() {
  return gs::Prefs::getFloat(tiltSens, static_cast<float>(gs::Prefs::getInt(tiltSens)));
}

int savedTransmission() { return gs::Prefs::getInt(transmission) == manual ? manual : automatic; }

int savedLevel() {
  int level = gs::Prefs::getInt(levelNo);
  return level >= 1 && level <= careerLevels ? level : 1;
}

}  // namespace Keys
