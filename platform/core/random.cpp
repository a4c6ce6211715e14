/*
 * Keeps one shared engine and, beside it, the last seed, since streams derive from that seed and
 * not from the engine's position: a name gives the same sequence however many shared draws came
 * before.
 */
#include "platform/core/random.h"

#include <cstring>

#include "platform/core/hash.h"

namespace gs {

std::mt19937_64& Random::engine() {
  static std::mt19937_64 e(12345);
  return e;
}
namespace {
uint64_t gSeed = 12345;
}

void Random::seed(uint64_t s) {
  gSeed = s;
  engine().seed(s);
}
std::mt19937_64 Random::stream(const char* name) {
  uint64_t h = fnv1a(name, std::strlen(name));  // the name's hash, mixed with the seed
  std::seed_seq seq{static_cast<uint32_t>(gSeed), static_cast<uint32_t>(gSeed >> 32),
                    static_cast<uint32_t>(h), static_cast<uint32_t>(h >> 32)};
  return std::mt19937_64(seq);
}
float Random::value() { return std::uniform_real_distribution<float>(0.f, 1.f)(engine()); }
float Random::range(float lo, float hi) { return lo + (hi - lo) * value(); }
int Random::range(int lo, int hi) {
  // The distribution needs a lower bound no greater than its upper; range(0, 3) draws 0, 1 or 2.
  if (hi <= lo) return lo;
  return std::uniform_int_distribution<int>(lo, hi - 1)(engine());
}

}  // namespace gs
