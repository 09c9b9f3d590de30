// Baseline figures for the hot primitives of the deterministic core.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "core/physics.h"
#include "core/rand.h"

namespace {

using namespace d2;

struct Body : Unit {};

// A crowd of n bodies of 50 hundredths on a jittered lattice around the
// field's centre, as dense as two armies meeting.
class Crowd {
 public:
  explicit Crowd(int n, int spacing = 60) {
    Grid::Clear();
    Physics::Clear();
    Rand::Init(42);
    const int perRow = 40;
    for (int i = 0; i < n; ++i) {
      bodies_.push_back(std::make_unique<Body>());
      const int x = (i % perRow - perRow / 2) * spacing + Rand::Next(-10, 10);
      const int y = (i / perRow - n / perRow / 2) * spacing + Rand::Next(-10, 10);
      bodies_.back()->Initialize(i + 1, 1 << (i & 1), Vector(x, y), Rand::Next(36000), 50, 50, true);
      bodies_.back()->_weight = i % 3;
    }
  }
  ~Crowd() {
    Grid::Clear();
    Physics::Clear();
  }
  std::vector<std::unique_ptr<Body>> bodies_;
};

void BM_GetCellList(benchmark::State& state) {
  std::vector<Cell*> cells;
  Vector pos(0, 0);
  int i = 0;
  for (auto _ : state) {
    pos.Set((i * 37) % 5200 - 2600, (i * 91) % 8000 - 4000);
    Grid::GetCellList(pos, cells);
    benchmark::DoNotOptimize(cells.data());
    ++i;
  }
}
BENCHMARK(BM_GetCellList);

void BM_Linecast(benchmark::State& state) {
  Crowd crowd(static_cast<int>(state.range(0)));
  Vector collision;
  int i = 0;
  for (auto _ : state) {
    const Vector start((i % 40) * 60 - 1200, -2000);
    const Vector end(start._x + 300, 2000);
    benchmark::DoNotOptimize(Physics::Linecast(start, end, 2, collision));
    ++i;
  }
}
BENCHMARK(BM_Linecast)->Arg(200)->Arg(1000);

void BM_OverlapCirclePrecise(benchmark::State& state) {
  Crowd crowd(static_cast<int>(state.range(0)));
  std::vector<Unit*> ret;
  int i = 0;
  for (auto _ : state) {
    const Vector pos((i % 30) * 50 - 750, (i % 17) * 50 - 400);
    Physics::OverlapCirclePrecise(pos, 300, 1, ret);
    benchmark::DoNotOptimize(ret.data());
    ++i;
  }
}
BENCHMARK(BM_OverlapCirclePrecise)->Arg(200)->Arg(1000);

// Every body of the crowd takes one step along its heading per iteration,
// pushing and being blocked; items = body moves.
void BM_MoveDenseCrowd(benchmark::State& state) {
  Crowd crowd(static_cast<int>(state.range(0)), 52);
  Vector step;
  for (auto _ : state) {
    for (auto& b : crowd.bodies_) {
      step.SetByRotation(b->_rotation, 8);
      b->Move(step);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(crowd.bodies_.size()));
}
BENCHMARK(BM_MoveDenseCrowd)->Arg(200)->Arg(1000)->Arg(4000);

// Directions between battle positions: (dy, dx) pairs within +-5000, far
// more of them than fit in cache, so each call lands at an unpredictable
// place in the tangent table as it does in a battle. With argument 0 the
// calls are independent (throughput); with 1 the next pair's index depends
// on the previous answer (adding 0, as answers are below 65536), so each
// call waits for the one before (latency, as in a unit update, where one
// call is far from the next).
void BM_Atan(benchmark::State& state) {
  const bool chained = state.range(0) != 0;
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> coord(-5000, 5000);
  std::vector<std::pair<int, int>> pairs(1 << 20);
  for (auto& p : pairs) p = {coord(rng), coord(rng)};
  const size_t mask = pairs.size() - 1;
  size_t i = 0;
  int sum = 0;
  for (auto _ : state) {
    const auto& p = pairs[i];
    const int a = Math::Atan(p.first, p.second);
    sum += a;
    i = (i + 1 + (chained ? static_cast<size_t>(a) >> 16 : 0)) & mask;
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Atan)->ArgName("chained")->Arg(0)->Arg(1);

}  // namespace
