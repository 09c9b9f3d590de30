#include "solver.h"

#include <algorithm>
#include <chrono>

#include "game/stat.h"
#include "setup/stage_file.h"

namespace cli {

namespace {

using game::UID;

// SplitMix64: small, fast and the same on every platform, unlike the
// standard distributions.
class Rng {
 public:
  explicit Rng(uint64_t seed) : _state(seed) {}
  uint64_t Next() {
    // The step is odd, so the state passes through all 2^64 values before it repeats; the unsigned
    // sum wraps by design.
    uint64_t z = (_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [0, n); n > 0.
  int64_t Below(int64_t n) { return static_cast<int64_t>(Next() % static_cast<uint64_t>(n)); }
  // Uniform in [low, high].
  int64_t Range(int64_t low, int64_t high) { return low + Below(high - low + 1); }
  // Below(100) yields 0 to 99, so 25 is true for 0 to 24, 0 is never true and 100 always is.
  bool Chance(int percent) { return Below(100) < percent; }

 private:
  uint64_t _state;
};

// Dereferences without a null check, so uid must have an entry in the table. PlayerKinds drops the
// kinds that have none.
const game::Props& PropsOf(UID uid) { return *game::Stat::Get(uid); }
int64_t Price(UID uid) { return PropsOf(uid)._coin; }
bool IsArtillery(UID uid) { return PropsOf(uid)._minRange > 0; }

// Odd multiples of 50, as the editor snaps units, inside the bottom half.
int32_t Snap(int64_t v, int32_t low, int32_t high) {
  v = std::clamp<int64_t>(v, low, high);
  // Cuts to the hundred towards zero, then steps 50 away from it: 130 and 199 give 150, -130 gives
  // -150, 0 gives 50. That step can cross a limit: with high at 1220, 1200 becomes 1250 and is
  // brought back to 1150.
  int64_t s = (v >= 0 ? (v / 100) * 100 + 50 : -(((-v) / 100) * 100 + 50));
  if (s > high) s -= 100;
  if (s < low) s += 100;
  return static_cast<int32_t>(s);
}

// Places kinds as a formation: a front of rows centred on a random x (tanks
// and soldiers), guns and artillery in rows behind, each row's units side by
// side with a random gap. The kind order is kept (it is the creation order
// of the battle); rows that do not fit across the field are pushed back.
std::vector<UnitInfo> Place(const std::vector<UID>& kinds, Rng& rng) {
  const int64_t centreX = rng.Range(-1200, 1200);
  // Indexed by group: 0 is the front, nearer the middle of the field at y 0, and 1 is the
  // artillery behind it.
  const int64_t lineY[2] = {rng.Range(-1800, -300), rng.Range(-3800, -2600)};
  const int64_t gap = rng.Range(0, 200);
  const size_t perRow = static_cast<size_t>(rng.Range(3, 12));
  // Sized up front and filled by original index, because the groups are laid out one after the
  // other while the kinds must keep their order.
  std::vector<UnitInfo> units(kinds.size());
  for (int group = 0; group < 2; ++group) {
    std::vector<size_t> members;
    for (size_t k = 0; k < kinds.size(); ++k) {
      if ((IsArtillery(kinds[k]) ? 1 : 0) == group) members.push_back(k);
    }
    int64_t y = lineY[group];
    for (size_t first = 0; first < members.size(); first += perRow) {
      const size_t last = std::min(members.size(), first + perRow);
      int64_t width = 0;
      int64_t depth = 0;
      for (size_t m = first; m < last; ++m) {
        const int64_t w = PropsOf(kinds[members[m]])._width;
        // The space counts only between units: three of width 100 with gap 30 take 100 + 180 + 180
        // = 460.
        width += w + (m > first ? 50 + gap : 0);
        depth = std::max(depth, w);
      }
      int64_t x = centreX - width / 2;
      // The inner max keeps the upper limit from falling below the lower one when a row is wider
      // than the field, a case std::clamp does not define. Such a row starts at the left edge.
      x = std::clamp<int64_t>(x, stage::MIN_X + 50, std::max<int64_t>(stage::MIN_X + 50, stage::MAX_X - 50 - width));
      // Half the depth is taken before placing and half after, so y is the row's centre. From
      // -1000 with depth 200 and gap 40, the row stands at -1100 and the next begins at -1320.
      y -= depth / 2;
      for (size_t m = first; m < last; ++m) {
        const int64_t w = PropsOf(kinds[members[m]])._width;
        const size_t k = members[m];
        units[k] = UnitInfo(kinds[k], d2::Vector(Snap(x + w / 2, stage::MIN_X + 50, stage::MAX_X - 50),
                                                 Snap(y, stage::MIN_Y + 50, -50)));
        x += w + 50 + gap;
      }
      y -= depth / 2 + 100 + gap / 2;
    }
  }
  return units;
}

std::vector<UID> KindsOf(const std::vector<UnitInfo>& units) {
  std::vector<UID> kinds;
  for (const UnitInfo& u : units) kinds.push_back(u.uid);
  return kinds;
}

// A random army of one to three kinds spending up to a random share of the
// salary, of at most maxUnits units.
std::vector<UnitInfo> RandomArmy(const std::vector<UID>& pool, int64_t salary, size_t maxUnits, Rng& rng) {
  const int64_t budget = salary * rng.Range(35, 100) / 100;
  const int distinct = static_cast<int>(rng.Range(1, 3));
  std::vector<UID> picked;
  for (int i = 0; i < distinct; ++i) picked.push_back(pool[static_cast<size_t>(rng.Below(static_cast<int64_t>(pool.size())))]);
  std::vector<UID> kinds;
  int64_t spent = 0;
  for (int tries = 0; tries < 400 && kinds.size() < maxUnits; ++tries) {
    const UID uid = picked[static_cast<size_t>(rng.Below(static_cast<int64_t>(picked.size())))];
    if (spent + Price(uid) > budget) {
      if (std::all_of(picked.begin(), picked.end(), [&](UID k) { return spent + Price(k) > budget; })) break;
      continue;
    }
    spent += Price(uid);
    kinds.push_back(uid);
  }
  if (kinds.empty()) {
    const UID cheapest = *std::min_element(pool.begin(), pool.end(), [](UID a, UID b) { return Price(a) < Price(b); });
    kinds.push_back(cheapest);
  }
  return Place(kinds, rng);
}

// Two bodies overlap: a kind swap or a nudge put units on top of each other.
bool Crowded(const std::vector<UnitInfo>& units) {
  for (size_t i = 0; i < units.size(); ++i) {
    for (size_t j = i + 1; j < units.size(); ++j) {
      // Widths 100 and 140 give a reach of 120: units exactly 120 apart on either axis only touch
      // and do not count.
      const int64_t reach = (PropsOf(units[i].uid)._width + PropsOf(units[j].uid)._width) / 2;
      if (std::abs(units[i].pos._x - units[j].pos._x) < reach && std::abs(units[i].pos._y - units[j].pos._y) < reach) {
        return true;
      }
    }
  }
  return false;
}

std::vector<UnitInfo> Mutate(const std::vector<UnitInfo>& base, bool won, const std::vector<UID>& pool, int64_t salary,
                             size_t minUnits, size_t maxUnits, Rng& rng) {
  std::vector<UnitInfo> units = base;
  const int steps = static_cast<int>(rng.Range(1, 2));
  for (int s = 0; s < steps; ++s) {
    const int64_t cost = ArmyCost(units);
    const int op = static_cast<int>(rng.Below(100));
    const size_t pick = static_cast<size_t>(rng.Below(static_cast<int64_t>(units.size())));
    if (op < (won ? 40 : 10) && units.size() > std::max<size_t>(minUnits, 1)) {
      units.erase(units.begin() + static_cast<std::ptrdiff_t>(pick));
    } else if (op < 60) {
      // Another kind in this slot: cheaper after a win, any that fits after a loss.
      const UID uid = pool[static_cast<size_t>(rng.Below(static_cast<int64_t>(pool.size())))];
      const int64_t next = cost - Price(units[pick].uid) + Price(uid);
      if (next <= salary && (!won || Price(uid) <= Price(units[pick].uid))) units[pick].uid = uid;
    } else if (op < (won ? 70 : 85)) {
      // One more of a kind already in the army, or a new kind.
      const UID uid = rng.Chance(60) ? units[pick].uid : pool[static_cast<size_t>(rng.Below(static_cast<int64_t>(pool.size())))];
      if (cost + Price(uid) <= salary && units.size() < maxUnits) {
        units.insert(units.begin() + static_cast<std::ptrdiff_t>(pick), UnitInfo(uid, units[pick].pos));
        units = Place(KindsOf(units), rng);
      }
    } else if (op < 92) {
      units = Place(KindsOf(units), rng);
    } else {
      // The two draws in statements of their own: as arguments of one call
      // their order is the compiler's, and the search would differ from
      // build to build. The y draw comes first, as the shipped solutions
      // were searched.
      UnitInfo& u = units[pick];
      const int64_t dy = rng.Range(-400, 400);
      const int64_t dx = rng.Range(-400, 400);
      u.pos = d2::Vector(Snap(u.pos._x + dx, stage::MIN_X + 50, stage::MAX_X - 50),
                         Snap(u.pos._y + dy, stage::MIN_Y + 50, -50));
    }
  }
  // Changes of kind and count re-form the line now and then, so that a new
  // kind stands where its role wants it.
  if (rng.Chance(30) || Crowded(units)) units = Place(KindsOf(units), rng);
  return units;
}

// The lexicographic key of a candidate, smaller is better.
struct Key {
  int lost;
  int64_t a;
  int64_t b;
  int64_t c;
  auto operator<=>(const Key&) const = default;
};

Key KeyOf(const SolveCandidate& c) {
  // Cost decides before speed: a win costing 900 in 5000 frames beats one costing 950 in 2000.
  if (c.Won()) return {0, c.cost, c.outcome.frame, 0};
  return {1, c.outcome.upValue - c.outcome.downValue, c.cost, c.outcome.frame};
}

// Compares unit by unit, so the same units in another order count as a different army, as their
// creation order differs.
bool SameArmy(const std::vector<UnitInfo>& a, const std::vector<UnitInfo>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].uid != b[i].uid || a[i].pos._x != b[i].pos._x || a[i].pos._y != b[i].pos._y) return false;
  }
  return true;
}

constexpr size_t ELITE = 10;

}  // namespace

std::vector<UID> PlayerKinds(game::NATION nation, bool epic) {
  std::vector<UID> kinds;
  for (int32_t v = 1; v < static_cast<int32_t>(UID::Size); ++v) {
    const UID uid = static_cast<UID>(v);
    const game::Props* props = game::Stat::Get(uid);
    if (!stage::IsDeployable(v) || props == nullptr || props->_coin <= 0 || game::NationOf(uid) != nation) continue;
    if (props->_tier == game::TIER::E && !epic) continue;
    kinds.push_back(uid);
  }
  return kinds;
}

bool Better(const SolveCandidate& a, const SolveCandidate& b) { return KeyOf(a) < KeyOf(b); }

BattleJob SolveJob(const SolveProblem& problem, const std::vector<UnitInfo>& units) {
  BattleJob job;
  job.down = units;
  job.up = problem.enemy;
  job.upNation = problem.enemyNation;
  job.mode = GAME_MODE::LEVEL;
  job.level = problem.level;
  job.maxFrames = problem.maxFrames;
  return job;
}

size_t SolveGenerationSize(const SolveOptions& options) { return static_cast<size_t>(std::max(1, options.threads)) * 8; }

std::vector<SolveCandidate> SolveGeneration(const SolveProblem& problem, const SolveOptions& options,
                                            const SolveState& state) {
  const std::vector<UID> pools[2] = {PlayerKinds(game::NATION::USA, problem.epic),
                                     PlayerKinds(game::NATION::GER, problem.epic)};
  const std::vector<SolveCandidate>& elite = state.elite;
  const uint64_t generation = static_cast<uint64_t>(state.generation);
  const size_t perGeneration = SolveGenerationSize(options);
  std::vector<SolveCandidate> batch(perGeneration);
  for (size_t i = 0; i < perGeneration; ++i) {
    Rng rng(options.seed * 0x100000001B3ull ^ (generation << 20) ^ i);
    rng.Next();
    if (elite.empty() || rng.Chance(25)) {
      const std::vector<UID>& pool = pools[rng.Below(2)];
      batch[i].units = RandomArmy(pool, problem.salary, static_cast<size_t>(problem.maxUnits), rng);
    } else {
      // Better armies are picked more often: the best of two draws.
      const size_t a = static_cast<size_t>(rng.Below(static_cast<int64_t>(elite.size())));
      const size_t b = static_cast<size_t>(rng.Below(static_cast<int64_t>(elite.size())));
      const SolveCandidate& parent = elite[std::min(a, b)];
      const game::NATION nation = game::NationOf(parent.units.front().uid);
      batch[i].units = Mutate(parent.units, parent.Won(), pools[nation == game::NATION::USA ? 0 : 1], problem.salary,
                              static_cast<size_t>(problem.minUnits), static_cast<size_t>(problem.maxUnits), rng);
    }
    batch[i].cost = ArmyCost(batch[i].units);
  }
  return batch;
}

void SolveAdvance(const SolveProblem& problem, const SolveOptions& options, SolveState& state,
                  std::vector<SolveCandidate> batch) {
  std::vector<SolveCandidate>& elite = state.elite;
  state.battles += static_cast<int64_t>(batch.size());
  ++state.generation;
  for (SolveCandidate& c : batch) {
    if (c.cost > problem.salary || c.units.size() < static_cast<size_t>(problem.minUnits) ||
        c.units.size() > static_cast<size_t>(problem.maxUnits)) {
      continue;
    }
    const bool duplicate =
        std::any_of(elite.begin(), elite.end(), [&](const SolveCandidate& e) { return SameArmy(e.units, c.units); });
    if (!duplicate) elite.push_back(std::move(c));
  }
  std::stable_sort(elite.begin(), elite.end(), Better);
  if (elite.size() > ELITE) elite.resize(ELITE);

  const bool won = !elite.empty() && elite.front().Won();
  if (won && (state.bestWinCost < 0 || elite.front().cost < state.bestWinCost)) {
    state.bestWinCost = elite.front().cost;
    state.stalled = 0;
  } else if (won) {
    ++state.stalled;
  }
  if (state.stalled >= STALL_GENERATIONS) {
    state.ended = true;
  } else if (options.maxBattles > 0 && state.battles >= options.maxBattles) {
    state.ended = true;
    state.budgetSpent = true;
  }
}

SolveResult SolveResultOf(const SolveState& state) {
  SolveResult result;
  result.generations = state.generation;
  result.battles = state.battles;
  result.budgetSpent = state.budgetSpent;
  if (!state.elite.empty()) {
    result.best = state.elite.front();
    result.won = result.best.Won();
  }
  return result;
}

SolveResult Solve(const SolveProblem& problem, const SolveOptions& options) {
  const auto started = std::chrono::steady_clock::now();
  SolveState state;
  while (!state.ended) {
    std::vector<SolveCandidate> batch = SolveGeneration(problem, options, state);
    ParallelFor(batch.size(), options.threads,
                [&](size_t i) { batch[i].outcome = RunJob(SolveJob(problem, batch[i].units)); });
    const int generation = state.generation;
    SolveAdvance(problem, options, state, std::move(batch));
    if (options.onGeneration && !state.elite.empty()) options.onGeneration(generation, state.battles, state.elite.front());
    if (state.ended) break;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (seconds >= options.budgetSeconds) {
      state.ended = true;
      state.budgetSpent = true;
    }
  }
  return SolveResultOf(state);
}

}  // namespace cli
