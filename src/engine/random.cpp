/*
 * Serves all random values from one shared generator, seeded on first use and restarted by
 * InitState.
 */
#include "engine/random.h"

#include <random>

namespace engine {
namespace {
std::mt19937_64& Generator() {
  static std::mt19937_64 gen{std::random_device{}()};
  return gen;
}
}  // namespace

float Random::value() {
  // 24 random bits over 2^24 - 1 reach both 0 and 1 exactly.
  const uint64_t bits = Generator()() >> 40;
  return static_cast<float>(static_cast<double>(bits) / static_cast<double>((1u << 24) - 1));
}

float Random::Range(float min, float max) {
  if (min > max) std::swap(min, max);
  return min + (max - min) * value();
}

int Random::Range(int min, int max) {
  if (max <= min) return min;
  // The distribution includes both its ends, hence the minus 1: Range(0, 3) gives 0, 1 or 2.
  std::uniform_int_distribution<int> dist(min, max - 1);
  return dist(Generator());
}

void Random::InitState(uint64_t seed) { Generator().seed(seed); }

}  // namespace engine
