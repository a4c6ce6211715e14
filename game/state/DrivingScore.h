#pragma once
// The driving score of one attempt: what the bus's observers count (comfort with passengers
// aboard, the rules of the road, the fuel left), the one table of weights that turns the counts
// into points and 1 to 3 stars, and the saved best stars and time of each career level.

struct DriveTally {
  // Comfort: counted only while passengers ride.
  int harshBrakes = 0;  // slowing harder than the weights' brakeLimit
  int harshTurns = 0;   // cornering faster than turnLimit sideways
  int jerks = 0;        // the push changing faster than jerkLimit
  int bumps = 0;        // kerbs and knocks felt through the floor
  // Rules: counted the whole attempt.
  int redSignals = 0;          // stop lines crossed on red
  int contacts = 0;            // traffic, parked cars, street furniture
  float wrongSideSeconds = 0;  // in the oncoming lane of a two-lane road
  int fuelPercent = 100;       // of the level's tank, left now (at the end: left at the end)
  bool observed = false;       // a bus was watched this attempt
};

// Every weight of the score in one place: the limits a passenger feels, what each fault costs,
// how the three parts add up and where the stars begin.
struct ScoreWeights {
  // What a seated passenger feels of the body's push: its average over about pushSeconds, and
  // the change of that average over about jerkSeconds (the physics' step-to-step shake is no jolt).
  float pushSeconds = 0.6f, jerkSeconds = 0.4f;
  float brakeLimit = 3.5f;  // m/s², slowing down
  float turnLimit = 2.0f;   // m/s², sideways
  float jerkLimit = 10.0f;  // m/s³
  float bumpLimit = 0.3f;   // m/s of velocity change in one physics step (15 m/s² at 50 steps/s)
  int perHarshBrake = 6, perHarshTurn = 6, perJerk = 3, perBump = 5;  // comfort points
  int perRedSignal = 5, perContact = 8;                               // rules points
  float perWrongSideSecond = 1.0f;                                    // rules points
  int fullFuelPercent = 25;  // fuel left (of the tank) from which the fuel part is full
  // The parts' shares of the total (they add up to 1).
  float comfortShare = 0.45f, rulesShare = 0.35f, fuelShare = 0.20f;
  int twoStars = 60, threeStars = 80;  // totals from which 2 and 3 stars are earned
};
inline constexpr ScoreWeights kScoreWeights{};

// Points of 100 per part and in total, and the stars the total earns.
struct DriveScore {
  int comfort = 100, rules = 100, fuel = 100, total = 100, stars = 3;
};
DriveScore scoreOf(const DriveTally& t, const ScoreWeights& w = kScoreWeights);

namespace DrivingScore {
// The attempt being played; the gameplay scene's start clears it.
DriveTally& attempt();
void reset();
}  // namespace DrivingScore

// What a completed attempt improved of the level's saved bests.
struct BestsUpdate {
  bool stars = false, time = false;
  bool any() const { return stars || time; }
};
// Writes "stars"+N and "besttime"+N of career level `level` only where `stars` or `seconds` beat
// what is saved (a saved value out of its range counts as none).
BestsUpdate saveBests(int level, int stars, float seconds);
