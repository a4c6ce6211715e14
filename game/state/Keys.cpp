#include "game/state/Keys.h"

#include <cmath>
#include <variant>

#include "platform/core/log.h"
#include "platform/prefs/prefs.h"

namespace Keys {

std::string unlockLevel(int n) { return unlockLevelPrefix + std::to_string(n); }
std::string stars(int n) { return starsPrefix + std::to_string(n); }
std::string bestTime(int n) { return bestTimePrefix + std::to_string(n); }

namespace {
// The stored value as text, whichever type it was written with, for the log line of a bad one.
std::string savedText(const std::string& key) {
  auto all = gs::Prefs::all();
  auto it = all.find(key);
  if (it == all.end()) return "nothing";
  if (const int* i = std::get_if<int>(&it->second)) return std::to_string(*i);
  return gs::joinLine(std::get<float>(it->second));
}
}  // namespace

int savedStars(int n) {
  const std::string key = stars(n);
  if (!gs::Prefs::hasKey(key)) return 0;
  int s = gs::Prefs::getInt(key, -1);
  if (s >= 0 && s <= maxStars) return s;
  gs::warnf("saved ", key, " = ", savedText(key), " is not a star count (0 to ", maxStars,
            "); reading it as 0");
  return 0;
}

float savedBestTime(int n) {
  const std::string key = bestTime(n);
  if (!gs::Prefs::hasKey(key)) return 0;
  // Written as a whole number ("--set-pref besttime1=90") it still counts.
  float t = gs::Prefs::getFloat(key, static_cast<float>(gs::Prefs::getInt(key, -1)));
  if (std::isfinite(t) && t > 0) return t;
  gs::warnf("saved ", key, " = ", savedText(key),
            " is not a time in seconds (more than 0); reading it as none");
  return 0;
}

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
