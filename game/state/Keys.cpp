#include "game/state/Keys.h"

namespace Keys {

std::string unlockLevel(int n) { return unlockLevelPrefix + std::to_string(n); }

}  // namespace Keys
