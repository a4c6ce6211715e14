#include "game/state/Keys.h"

#include <cmath>
#include <set>

#include "platform/core/log.h"
#include "platform/prefs/prefs.h"

namespace Keys {

std::string unlockLevel(int n) { return unlockLevelPrefix + std::to_string(n); }
std::string stars(int n) { return starsPrefix + std::to_string(n); }
std::string bestTime(int n) { return bestTimePrefix + std::to_string(n); }

float savedRenderScale() {
  return gs::Prefs::getFloat(renderScale, static_cast<float>(gs::Prefs::getInt(renderScale)));
}

float savedTiltSens() {
  return gs::Prefs::getFloat(tiltSens, static_cast<float>(gs::Prefs::getInt(tiltSens)));
}

int savedTransmission() { return gs::Prefs::getInt(transmission) == manual ? manual : automatic; }

namespace {

// Each bad value is reported once a run, however many readers meet it.
template <typename... Args>
void warnOnce(const Args&... args) {
  static std::set<std::string> said;
  std::string line = gs::joinLine(args...);
  if (said.insert(line).second) gs::logWarning(line);
}

// A saved number as the settings screen wrote it, or as --set-pref did (a whole number).
float savedNumber(const char* key) {
  return gs::Prefs::getFloat(key, static_cast<float>(gs::Prefs::getInt(key)));
}

// The saved whole number of `key` when it is one of lo..hi, else `fallback` with a warning.
int savedChoice(const char* key, int lo, int hi, int fallback) {
  if (!gs::Prefs::hasKey(key)) return fallback;
  float v = savedNumber(key);
  if (v >= static_cast<float>(lo) && v <= static_cast<float>(hi) && std::floor(v) == v)
    return static_cast<int>(v);
  warnOnce(key, " ", v, " is not a choice of this game (", lo, " to ", hi, "); using ", fallback);
  return fallback;
}

}  // namespace

int savedStars(int n) { return savedChoice(stars(n).c_str(), 0, maxStars, 0); }

float savedBestTime(int n) {
  const std::string key = bestTime(n);
  if (!gs::Prefs::hasKey(key)) return 0;
  float t = savedNumber(key.c_str());
  if (std::isfinite(t) && t > 0) return t;
  warnOnce(key, " ", t, " is not a time of this game (seconds, more than 0); reading it as none");
  return 0;
}

bool savedRouteArrows() { return savedChoice(routeArrows, 0, 1, 1) == 1; }

int savedPalette() { return savedChoice(palette, 0, palettes - 1, 0); }

float savedUiScale() {
  if (!gs::Prefs::hasKey(uiScale)) return 1.0f;
  float v = savedNumber(uiScale);
  for (float step : uiScales)
    if (std::fabs(v - step) < 0.001f) return step;
  warnOnce(uiScale, " ", v, " is not a UI scale of this game (1, 1.25 or 1.5); using 1");
  return 1.0f;
}

bool savedMirrors() { return savedChoice(mirrors, 0, 1, 1) == 1; }

int savedLevel() {
  int level = gs::Prefs::getInt(levelNo);
  return level >= 1 && level <= careerLevels ? level : 1;
}

}  // namespace Keys
