#include "game/state/Keys.h"

#include "platform/core/log.h"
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

bool savedMirrors() {
  if (!gs::Prefs::hasKey(mirrors)) return true;
  const int saved = gs::Prefs::getInt(mirrors);
  if (saved != 0 && saved != 1)
    gs::warnf("saved \"mirrors\" is ", saved, ", not 0 (off) or 1 (on): the mirrors stay on");
  return saved != 0;
}

int savedLevel() {
  int level = gs::Prefs::getInt(levelNo);
  return level >= 1 && level <= careerLevels ? level : 1;
}

}  // namespace Keys
