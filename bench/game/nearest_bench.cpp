// The nearest-enemy search on its own: side lists of about 200, 500, 1000
// and 5000 units standing where a battle has put them, searched from every
// unit of the other side, the scan on its own on both instruction-set
// paths, and the upkeep a long list's search needs when
// units move and die.
//
//   build/release/bench/game/nearest_bench
//
// Each battle is set up as BM_Step sets it up (crowded or spread), run for
// 60 frames so that the armies have closed and fired, and then frozen.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "bench_battles.h"
#include "game/base_unit.h"
#include "game/game_logic.h"
#include "game/nearest_index.h"
#include "game/stat.h"

namespace {

using game::BaseUnit;
using game::GameLogic;
using game::SIDE;

// The layout of BM_Step with perSide units a side.
bool SetUpFrozenBattle(int perSide, bool spread) {
  if (!benchbattles::LoadShippedTable()) return false;
  benchbattles::SetUpBattle(2 * perSide, spread);
  for (int f = 0; f < 60; ++f) GameLogic::Update();
  return !benchbattles::BattleOver();
}

// Every DOWN unit looks for its nearest UP unit, as SetNearestEnemy does.
void BM_FindNearest(benchmark::State& state) {
  if (!SetUpFrozenBattle(static_cast<int>(state.range(0)), state.range(1) != 0)) {
    state.SkipWithError("no battle (balance table missing?)");
    return;
  }
  std::vector<d2::Vector> queries;
  for (const BaseUnit* u : GameLogic::GetUnitList(SIDE::DOWN)) queries.push_back(u->_pos);
  const size_t listSize = GameLogic::GetUnitList(SIDE::UP).size();
  for (auto _ : state) {
    for (const d2::Vector& q : queries) benchmark::DoNotOptimize(GameLogic::_unitsBySide.FindNearest(SIDE::UP, q));
  }
  const double searches = static_cast<double>(state.iterations()) * static_cast<double>(queries.size());
  state.counters["list"] = static_cast<double>(listSize);
  state.counters["per_search"] = benchmark::Counter(searches, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["per_element"] = benchmark::Counter(searches * static_cast<double>(listSize),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  GameLogic::Init(nullptr, 0);
}
BENCHMARK(BM_FindNearest)
    ->ArgNames({"per_side", "spread"})
    ->ArgsProduct({{200, 500, 1000, 5000}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// The scan alone on a copy of the UP list's positions, on the path this
// processor takes (0) and on the baseline one (1).
void BM_Scan(benchmark::State& state) {
  if (!SetUpFrozenBattle(static_cast<int>(state.range(0)), false)) {
    state.SkipWithError("no battle (balance table missing?)");
    return;
  }
  const bool baseline = state.range(1) != 0;
  std::vector<int32_t> xs, ys;
  for (const BaseUnit* u : GameLogic::GetUnitList(SIDE::UP)) {
    xs.push_back(u->_pos._x);
    ys.push_back(u->_pos._y);
  }
  std::vector<d2::Vector> queries;
  for (const BaseUnit* u : GameLogic::GetUnitList(SIDE::DOWN)) queries.push_back(u->_pos);
  for (auto _ : state) {
    for (const d2::Vector& q : queries) {
      benchmark::DoNotOptimize(baseline ? game::ScanNearestBaseline(xs.data(), ys.data(), xs.size(), q._x, q._y)
                                        : game::ScanNearest(xs.data(), ys.data(), xs.size(), q._x, q._y));
    }
  }
  const double searches = static_cast<double>(state.iterations()) * static_cast<double>(queries.size());
  state.counters["list"] = static_cast<double>(xs.size());
  state.counters["avx2"] = !baseline && game::ScanNearestUsesAvx2() ? 1 : 0;
  state.counters["per_element"] = benchmark::Counter(searches * static_cast<double>(xs.size()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  GameLogic::Init(nullptr, 0);
}
BENCHMARK(BM_Scan)
    ->ArgNames({"per_side", "baseline"})
    ->ArgsProduct({{200, 1000, 5000}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// Every unit of a long list steps a little (a few of them into the next
// bucket of the long-list search) and reports its new position.
void BM_UpdatePosition(benchmark::State& state) {
  if (!SetUpFrozenBattle(static_cast<int>(state.range(0)), false)) {
    state.SkipWithError("no battle (balance table missing?)");
    return;
  }
  game::UnitsBySide& sides = GameLogic::_unitsBySide;
  benchmark::DoNotOptimize(sides.FindNearest(SIDE::UP, d2::Vector()));
  const std::vector<BaseUnit*> units = GameLogic::GetUnitList(SIDE::UP);
  int32_t step = 3;
  for (auto _ : state) {
    for (BaseUnit* u : units) {
      u->_pos._x += step;
      u->_pos._y -= step;
      sides.UpdatePosition(*u);
    }
    step = -step;
  }
  state.counters["list"] = static_cast<double>(units.size());
  state.counters["per_move"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(units.size()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  GameLogic::Init(nullptr, 0);
}
BENCHMARK(BM_UpdatePosition)->ArgName("per_side")->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

// A unit in the middle of a long list dies (it is added back at the end so
// that the list keeps its length), then one search.
void BM_DeathThenSearch(benchmark::State& state) {
  if (!SetUpFrozenBattle(static_cast<int>(state.range(0)), false)) {
    state.SkipWithError("no battle (balance table missing?)");
    return;
  }
  game::UnitsBySide& sides = GameLogic::_unitsBySide;
  const d2::Vector from = GameLogic::GetUnitList(SIDE::DOWN).front()->_pos;
  benchmark::DoNotOptimize(sides.FindNearest(SIDE::UP, from));
  for (auto _ : state) {
    const auto& list = GameLogic::GetUnitList(SIDE::UP);
    BaseUnit* dying = list[list.size() / 2];
    const int32_t payload[] = {dying->_id, static_cast<int32_t>(SIDE::UP)};
    sides.OnMessage(game::MESSAGE_TYPE::ON_DIE, payload);
    sides.Add(dying);
    benchmark::DoNotOptimize(sides.FindNearest(SIDE::UP, from));
  }
  state.counters["list"] = static_cast<double>(GameLogic::GetUnitList(SIDE::UP).size());
  GameLogic::Init(nullptr, 0);
}
BENCHMARK(BM_DeathThenSearch)->ArgName("per_side")->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace
