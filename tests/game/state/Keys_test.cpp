/*
 * Pins the preference keys to the spellings that saved progress is stored under, since a changed
 * spelling would leave existing saves unread.
 */
#include "game/state/Keys.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Keys, FixedKeysAreSpelledAsSaved) {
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
  };
  for (auto [constant, saved] : cases) EXPECT_STREQ(constant, saved);
}

TEST(Keys, UnlockKeyAppendsPlainDecimal) {
  // Passing from 9 to 10 shows that the number has no zero padding: level 9 gives unlocklevelno9.
  const std::pair<int, const char*> cases[] = {
      {1, "unlocklevelno1"},   {2, "unlocklevelno2"},   {9, "unlocklevelno9"},
      {10, "unlocklevelno10"}, {15, "unlocklevelno15"},
  };
  for (auto [n, key] : cases) EXPECT_EQ(Keys::unlockLevel(n), key) << n;
}

}  // namespace
