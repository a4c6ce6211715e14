/*
 * Builds unlock key names and reads the render scale, falling back to its integer form.
 */
#include "game/state/Keys.h"

#include "platform/prefs/prefs.h"

namespace Keys {

std::string unlockLevel(int n) { return unlockLevelPrefix + std::to_string(n); }

float savedRenderScale() {
  return gs::Prefs::getFloat(renderScale, static_cast<float>(gs::Prefs::getInt(renderScale)));
}

}  // namespace Keys
