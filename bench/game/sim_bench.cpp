// Simulation step cost and heap use of mixed battles of 50 to 10000
// fighting units on the shipped balance table, with views that do nothing.
//
//   build/release/bench/game/game_bench
//
// BM_Step reports steps per second and the time per fighting-unit update;
// BM_AllocationsPerFrame counts heap allocations (a replaced operator new)
// during frames after the armies have met, BM_FirstBattleAllocationsPerFrame
// in the first battle on a fresh thread.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

#include "bench_battles.h"
#include "game/game_logic.h"

namespace {

std::atomic<long long> g_allocations{0};

}  // namespace

// The replacements pair malloc with free; GCC cannot see that they match.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using game::GameLogic;
using game::SIDE;
using game::UID;

using benchbattles::BattleOver;
using benchbattles::LoadShippedTable;
using benchbattles::SetUpBattle;

// The armies start in range of each other; these frames let the first
// volleys fly before measuring.
constexpr int kWarmUp = 40;
// A battle is measured for at most this many frames and then set up again,
// so that the unit count stays near the nominal size.
constexpr int kWindow = 100;

void WarmUp() {
  for (int f = 0; f < kWarmUp && !BattleOver(); ++f) GameLogic::Update();
}

void BM_Step(benchmark::State& state) {
  if (!LoadShippedTable()) {
    state.SkipWithError("cannot load assets/Resources/Data/balance.bytes");
    return;
  }
  const int fighting = static_cast<int>(state.range(0));
  const bool spread = state.range(1) != 0;
  SetUpBattle(fighting, spread);
  WarmUp();
  int measured = 0;
  double unitUpdates = 0;
  for (auto _ : state) {
    if (measured == kWindow || BattleOver()) {
      state.PauseTiming();
      SetUpBattle(fighting, spread);
      WarmUp();
      measured = 0;
      state.ResumeTiming();
    }
    unitUpdates += GameLogic::GetUnitCount(SIDE::UP) + GameLogic::GetUnitCount(SIDE::DOWN);
    GameLogic::Update();
    ++measured;
  }
  state.counters["steps/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["per_unit_update"] =
      benchmark::Counter(unitUpdates, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["fighting_units"] = unitUpdates / static_cast<double>(state.iterations());
  GameLogic::Init(nullptr, 0);
}
BENCHMARK(BM_Step)
    ->ArgNames({"units", "spread"})
    ->ArgsProduct({{50, 200, 1000, 4000, 10000}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// Heap allocations per frame once the battle is under way. A first battle
// on the thread, not counted, grows what the simulation keeps across matches
// (cell lists, the world list, the request list, scratch lists). Then each
// iteration sets up the same battle (creating the armies allocates), lets it
// run for 300 frames (the pools grow to the number of shots in flight) and
// counts the allocations of the next 200 frames.
void BM_AllocationsPerFrame(benchmark::State& state) {
  if (!LoadShippedTable()) {
    state.SkipWithError("cannot load assets/Resources/Data/balance.bytes");
    return;
  }
  const int fighting = static_cast<int>(state.range(0));
  SetUpBattle(fighting);
  for (int f = 0; f < 500 && !BattleOver(); ++f) GameLogic::Update();
  long long allocations = 0;
  long long frames = 0;
  for (auto _ : state) {
    SetUpBattle(fighting);
    for (int f = 0; f < 300 && !BattleOver(); ++f) GameLogic::Update();
    const long long before = g_allocations.load();
    int f = 0;
    for (; f < 200 && !BattleOver(); ++f) GameLogic::Update();
    allocations += g_allocations.load() - before;
    frames += f;
  }
  state.counters["allocs/frame"] = frames > 0 ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
  state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
  GameLogic::Init(nullptr, 0);
}
BENCHMARK(BM_AllocationsPerFrame)
    ->Arg(50)
    ->Arg(200)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(10000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// Heap allocations per frame in the first battle on a fresh thread (whose
// simulation state starts empty): what the battle start reserves has to
// hold everything its frames make.
void BM_FirstBattleAllocationsPerFrame(benchmark::State& state) {
  if (!LoadShippedTable()) {
    state.SkipWithError("cannot load assets/Resources/Data/balance.bytes");
    return;
  }
  const int fighting = static_cast<int>(state.range(0));
  long long allocations = 0;
  long long frames = 0;
  for (auto _ : state) {
    std::thread run([&] {
      SetUpBattle(fighting);
      const long long before = g_allocations.load();
      int f = 0;
      for (; f < 500 && !BattleOver(); ++f) GameLogic::Update();
      allocations += g_allocations.load() - before;
      frames += f;
      GameLogic::Init(nullptr, 0);
    });
    run.join();
  }
  state.counters["allocs/frame"] = frames > 0 ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
  state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FirstBattleAllocationsPerFrame)
    ->Arg(50)
    ->Arg(200)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(10000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
