/*
 * Draws come from one engine with a fixed starting seed, so a run repeats only if its draws also
 * come in the same order.
 */
#include "platform/core/random.h"

namespace gs {

std::mt19937_64& Random::engine() {
  static std::mt19937_64 e(12345);
  return e;
}
void Random::seed(uint64_t s) { engine().seed(s); }
float Random::value() { return std::uniform_real_distribution<float>(0.f, 1.f)(engine()); }
float Random::range(float lo, float hi) { return lo + (hi - lo) * value(); }
int Random::range(int lo, int hi) {
  if (hi <= lo) return lo;
  // The standard distribution includes both ends, hence hi - 1.
  return std::uniform_int_distribution<int>(lo, hi - 1)(engine());
}

}  // namespace gs
