/*
 * Turns the counts of one attempt into points and stars, and saves a level's result where it beats
 * the old one. The tally is one static object shared by the callers of attempt(), so reset() has
 * to run between attempts or the counts add up. Scoring only reads the tally it is given.
 */
#include "game/state/DrivingScore.h"

#include <algorithm>
#include <cmath>

#include "game/state/Keys.h"
#include "platform/prefs/prefs.h"

namespace {
int points(float lost) { return std::clamp(static_cast<int>(std::lround(100.0f - lost)), 0, 100); }
}  // namespace

DriveScore scoreOf(const DriveTally& t, const ScoreWeights& w) {
  DriveScore s;
  s.comfort = points(static_cast<float>(t.harshBrakes * w.perHarshBrake + t.harshTurns * w.perHarshTurn +
                                        t.jerks * w.perJerk + t.bumps * w.perBump));
  s.rules = points(static_cast<float>(t.redSignals * w.perRedSignal + t.contacts * w.perContact) +
                   t.wrongSideSeconds * w.perWrongSideSecond);
  // Fuel scores in full from fullFuelPercent up and falls in proportion below it: 10 percent left
  // against 25 gives 0.4, so 40 points.
  float fuel =
      std::clamp(static_cast<float>(t.fuelPercent) / static_cast<float>(w.fullFuelPercent), 0.0f, 1.0f);
  s.fuel = points(100.0f * (1.0f - fuel));
  float total = w.comfortShare * static_cast<float>(s.comfort) + w.rulesShare * static_cast<float>(s.rules) +
                w.fuelShare * static_cast<float>(s.fuel);
  s.total = std::clamp(static_cast<int>(std::lround(total)), 0, 100);
  s.stars = s.total >= w.threeStars ? 3 : s.total >= w.twoStars ? 2 : 1;
  return s;
}

namespace DrivingScore {
DriveTally& attempt() {
  static DriveTally tally;
  return tally;
}
void reset() { attempt() = DriveTally{}; }
}  // namespace DrivingScore

BestsUpdate saveBests(int level, int stars, float seconds) {
  BestsUpdate u;
  if (level < 1 || level > Keys::careerLevels) return u;
  if (stars > Keys::savedStars(level) && stars <= Keys::maxStars) {
    gs::Prefs::setInt(Keys::stars(level), stars);
    u.stars = true;
  }
  float best = Keys::savedBestTime(level);
  // A best of 0 means none is saved, so any positive finite time is taken then; a tie writes
  // nothing.
  if (std::isfinite(seconds) && seconds > 0 && (best <= 0 || seconds < best)) {
    gs::Prefs::setFloat(Keys::bestTime(level), seconds);
    u.time = true;
  }
  return u;
}
