// Runs one of the benchmark battles for a number of frames and prints the
// time per frame and the state hash, for measurements that need a plain
// program: instruction counts under callgrind, profiles under perf, and
// very large battles.
//
//   step_driver UNITS SPREAD FRAMES [REPEATS [WARMUP]]
//
// The time covers the FRAMES after WARMUP frames (none unless given; the
// step benchmark lets 40 go by), the best of REPEATS battles. Instruction
// counts of the frames:
//   valgrind --tool=callgrind --toggle-collect='game::GameLogic::Update()'
//       --callgrind-out-file=/dev/null step_driver 1000 0 140

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_battles.h"
#include "game/game_logic.h"
#include "game/state_hash.h"

namespace {

bool ParseCount(const char* text, long min, long max, long& out) {
  char* end = nullptr;
  out = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && out >= min && out <= max;
}

}  // namespace

int main(int argc, char** argv) {
  long units = 0;
  long spread = 0;
  long frames = 0;
  long repeats = 1;
  long warmUp = 0;
  if (argc < 4 || argc > 6 || !ParseCount(argv[1], 2, 1000000, units) || !ParseCount(argv[2], 0, 1, spread) ||
      !ParseCount(argv[3], 1, 1000000, frames) || (argc >= 5 && !ParseCount(argv[4], 1, 10000, repeats)) ||
      (argc == 6 && !ParseCount(argv[5], 0, 1000000, warmUp))) {
    std::fprintf(stderr, "usage: step_driver UNITS(2..1000000) SPREAD(0|1) FRAMES [REPEATS [WARMUP]]\n");
    return 2;
  }
  if (!benchbattles::LoadShippedTable()) return 2;
  std::vector<double> perFrame;
  unsigned long long hash = 0;
  int ran = 0;
  for (long r = 0; r < repeats; ++r) {
    benchbattles::SetUpBattle(static_cast<int>(units), spread != 0);
    for (long f = 0; f < warmUp && !benchbattles::BattleOver(); ++f) game::GameLogic::Update();
    const auto start = std::chrono::steady_clock::now();
    for (ran = 0; ran < frames && !benchbattles::BattleOver(); ++ran) game::GameLogic::Update();
    const auto end = std::chrono::steady_clock::now();
    perFrame.push_back(std::chrono::duration<double, std::micro>(end - start).count() / std::max(ran, 1));
    hash = game::StateHash();
  }
  std::sort(perFrame.begin(), perFrame.end());
  std::printf("%ld units %s, %d frames after %ld: %.1f us per frame (best of %ld), state hash %016llx\n", units,
              spread != 0 ? "spread" : "crowded", ran, warmUp, perFrame.front(), repeats, hash);
  return 0;
}
