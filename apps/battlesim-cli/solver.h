#pragma once
// The level solver: a search for the cheapest army that wins a level.
//
// The search runs in generations. Each generation makes a fixed number of
// candidate armies (8 per thread), each from a random stream of its own
// drawn from the seed, the generation and its index, either a new random
// formation or a change to one of the best armies so far (drop a unit, swap
// a kind for a cheaper or a stronger one, add one, move the line). The
// candidates fight the level on all threads; then the best armies are
// kept: a win beats a loss, a cheaper win a dearer one, and among losses
// the one that leaves less of the enemy standing. Everything but the
// fighting happens on the calling thread in a fixed order, so a seed and a
// thread count give the same sequence of generations on any machine.
//
// The search ends after STALL_GENERATIONS generations without a cheaper
// win, at the battle limit, or when the time budget runs out; only the time
// budget makes a run depend on the machine's speed.

#include <cstdint>
#include <vector>

#include "battle_run.h"
#include "game/unit_limits.h"

namespace cli {

struct SolveProblem {
  std::vector<UnitInfo> enemy;  // stored unmirrored
  game::NATION enemyNation = game::NATION::NONE;
  int32_t level = 1;
  int64_t salary = 0;
  bool epic = false;  // whether epic (tier E) kinds may be deployed
  // Armies of fewer units are not fought: a level should not be won by one
  // lucky unit.
  int32_t minUnits = 1;
  // Nor armies of more: a win by a mass of cheap units is slow to fight
  // and to watch, and a level's found win is fought by every campaign run.
  int32_t maxUnits = game::MAX_UNITS_PER_SIDE;
  int32_t maxFrames = 25 * 60 * 10;
};

struct SolveOptions {
  int threads = 1;
  double budgetSeconds = 60;
  uint64_t seed = 1;
  int64_t maxBattles = 0;  // 0: no limit
  // Called after every generation with the best so far (on the calling thread).
  std::function<void(int generation, int64_t battles, const struct SolveCandidate& best)> onGeneration;
};

struct SolveCandidate {
  std::vector<UnitInfo> units;
  int64_t cost = 0;
  BattleOutcome outcome;
  bool Won() const { return outcome.DownWon(); }
};

struct SolveResult {
  bool won = false;
  SolveCandidate best;
  int generations = 0;
  int64_t battles = 0;
  bool budgetSpent = false;  // the time budget or battle limit ended the search
};

inline constexpr int STALL_GENERATIONS = 40;

// A search between two generations: everything the next generation is made
// from. Solve keeps one in memory; solve --emit-jobs and --merge keep it in
// a file, so that a generation's battles can be fought elsewhere.
struct SolveState {
  int generation = 0;  // generations fought so far
  int64_t battles = 0;
  int64_t bestWinCost = -1;  // -1: no win yet
  int stalled = 0;           // generations since the cheapest win got cheaper
  bool ended = false;
  bool budgetSpent = false;  // ended by the battle limit (or Solve's time budget)
  std::vector<SolveCandidate> elite;  // the best armies so far, best first
};

// The kinds the player may deploy for nation: deployable, in the loaded
// table with a price, of that nation, epic ones only with epic.
std::vector<game::UID> PlayerKinds(game::NATION nation, bool epic);

SolveResult Solve(const SolveProblem& problem, const SolveOptions& options);

// The steps Solve takes, for a search run a generation at a time. The next
// generation's candidates (armies and costs, no outcome yet), the same for
// the same problem, options and state on any machine; there are
// SolveGenerationSize(options) of them, 8 per thread.
std::vector<SolveCandidate> SolveGeneration(const SolveProblem& problem, const SolveOptions& options,
                                            const SolveState& state);
size_t SolveGenerationSize(const SolveOptions& options);
// The battle a candidate of problem fights.
BattleJob SolveJob(const SolveProblem& problem, const std::vector<UnitInfo>& units);
// Takes a generation's candidates with their outcomes into state, and ends
// the search after STALL_GENERATIONS without a cheaper win or at the
// options' battle limit (the time budget is Solve's alone).
void SolveAdvance(const SolveProblem& problem, const SolveOptions& options, SolveState& state,
                  std::vector<SolveCandidate> batch);
SolveResult SolveResultOf(const SolveState& state);

// true when a beats b by the order described above.
bool Better(const SolveCandidate& a, const SolveCandidate& b);

}  // namespace cli
