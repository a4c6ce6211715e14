#pragma once
// The one seeded generator every random draw in the game comes from.
#include <cstdint>
#include <random>

namespace gs {

class Random {
 public:
  static void seed(uint64_t s);
  // Uniform in [lo, hi).
  static float range(float lo, float hi);
  // Uniform integer in [lo, hi) (hi exclusive, like a count); returns lo when hi <= lo.
  static int range(int lo, int hi);
  static float value();  // [0, 1)
  static std::mt19937_64& engine();
  // A generator of its own for one part of the game (named, e.g. "traffic"), decided by the last
  // seed: the part's draws follow the seed without shifting the shared sequence's.
  static std::mt19937_64 stream(const char* name);
};

}  // namespace gs
