/*
 * Pins down how game progress and options are spelled in the preference store and what the Keys
 * readers return for them. The first two tests compare key strings with literals, so renaming a
 * key, which would orphan existing saves, fails here. The last test saves a value or nothing and
 * reads it back through Keys, expecting valid values unchanged and others replaced by a default.
 */
#include "game/state/Keys.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/prefs/prefs.h"

namespace {

TEST(Keys, FixedKeysAreSpelledAsSaved) {
  // The expected spellings are literals rather than the constants themselves, since comparing a
  // constant with itself could never catch a changed key.
  const std::pair<const char*, const char*> cases[] = {
      {Keys::levelNo, "levelno"},
      {Keys::cash, "cash"},
      {Keys::vehicle, "vehicle"},
      {Keys::sounds, "sounds"},
      {Keys::music, "music"},
      {Keys::tiltSens, "tiltsens"},
      {Keys::transmission, "transmission"},
      {Keys::shadows, "shadows"},
      {Keys::rateUsCounter, "rateuscounter"},
      {Keys::gdpr, "GDPR"},
      {Keys::starsPrefix, "stars"},
      {Keys::bestTimePrefix, "besttime"},
  };
  for (auto [constant, saved] : cases) EXPECT_STREQ(constant, saved);
}

TEST(Keys, UnlockKeyAppendsPlainDecimal) {
  // The step from 9 to 10 shows that the number is neither padded nor cut to one digit.
  const std::pair<int, const char*> cases[] = {
      {1, "unlocklevelno1"},   {2, "unlocklevelno2"},   {9, "unlocklevelno9"},
      {10, "unlocklevelno10"}, {15, "unlocklevelno15"},
  };
  for (auto [n, key] : cases) EXPECT_EQ(Keys::unlockLevel(n), key) << n;
}

// What is saved (nothing, an int, a float) and what every reader makes of it.
TEST(Keys, SavedValuesAreMendedTheSameWayWherever) {
  struct Case {
    // Used only in the failure message; the save lambda carries its own key.
    const char* key;
    std::function<void()> save;
    std::function<float()> read;
    float expected;
  };
  // The returned lambda runs after k and v have gone out of scope, so it captures them by copy.
  // Only the pointer k is copied, which is enough because the callers pass literals or Keys
  // constants.
  auto setInt = [](const char* k, int v) { return [=] { gs::Prefs::setInt(k, v); }; };
  auto setFloat = [](const char* k, float v) { return [=] { gs::Prefs::setFloat(k, v); }; };
  auto nothing = [] {};
  auto level = [] { return static_cast<float>(Keys::savedLevel()); };
  auto transmission = [] { return static_cast<float>(Keys::savedTransmission()); };
  auto stars = [] { return static_cast<float>(Keys::savedStars(3)); };
  auto bestTime = [] { return Keys::savedBestTime(3); };
  // Rows sit on both sides of each limit: level 15 is kept but 16 reads as 1, and 3 stars are kept
  // but 4 reads as 0. The setInt rows for tiltsens and besttime show that a whole number saved
  // under a float key still reads as that number.
  const Case cases[] = {
      {"levelno", nothing, level, 1},
      {"levelno", setInt(Keys::levelNo, 0), level, 1},
      {"levelno", setInt(Keys::levelNo, 1), level, 1},
      {"levelno", setInt(Keys::levelNo, 15), level, 15},
      {"levelno", setInt(Keys::levelNo, 16), level, 1},
      {"levelno", setInt(Keys::levelNo, -3), level, 1},
      {"transmission", nothing, transmission, Keys::automatic},
      {"transmission", setInt(Keys::transmission, 1), transmission, Keys::automatic},
      {"transmission", setInt(Keys::transmission, 2), transmission, Keys::manual},
      {"transmission", setInt(Keys::transmission, 7), transmission, Keys::automatic},
      {"tiltsens", nothing, Keys::savedTiltSens, 0},
      {"tiltsens", setFloat(Keys::tiltSens, 1.5f), Keys::savedTiltSens, 1.5f},
      {"tiltsens", setInt(Keys::tiltSens, 2), Keys::savedTiltSens, 2},
      {"tiltsens", setFloat(Keys::tiltSens, 0.0f), Keys::savedTiltSens, 0},
      {"stars3", nothing, stars, 0},
      {"stars3", setInt("stars3", 0), stars, 0},
      {"stars3", setInt("stars3", 3), stars, 3},
      {"stars3", setInt("stars3", 4), stars, 0},
      {"stars3", setInt("stars3", -1), stars, 0},
      {"besttime3", nothing, bestTime, 0},
      {"besttime3", setFloat("besttime3", 95.5f), bestTime, 95.5f},
      {"besttime3", setInt("besttime3", 90), bestTime, 90},
      {"besttime3", setFloat("besttime3", 0.0f), bestTime, 0},
      {"besttime3", setFloat("besttime3", -1.0f), bestTime, 0},
  };
  for (const Case& c : cases) {
    gs::Prefs::useMemory();
    c.save();
    // The row index comes from pointer subtraction, which works only because c is a reference into
    // cases and not a copy.
    EXPECT_FLOAT_EQ(c.read(), c.expected) << c.key << " case " << (&c - cases);
  }
}

}  // namespace
