// The cost of thrown bodies: one fixed step of the engine with N ragdolls
// in flight or lying among the boxes of living vehicles spread over the
// field, and the frame in which a great many units die at once (the
// number in flight is capped, so the step after it costs what the cap
// costs).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "content/templates/unit_templates.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "view/my_pool.h"
#include "view/ragdoll_body.h"
#include "view/ragdoll_controller.h"
#include "view/res.h"
#include "view/str.h"

namespace {

constexpr double kStep = 0.02;

struct Field {
  engine::LogCapture quiet;
  engine::Engine engine{engine::EngineConfig{BS_ASSET_DIR, ":memory:"}};
  std::vector<engine::GameObject*> spots;

  // vehicles: boxes of living vehicles, in a grid over 50 by 35 units.
  explicit Field(int vehicles) {
    content::RegisterTemplates();
    Res::_loaded = false;
    Res::Load();
    engine::GameObject::Create("MyPool")->AddComponent<MyPool>();
    for (int i = 0; i < vehicles; ++i) {
      engine::GameObject* hull = engine::GameObject::Create("Hull");
      hull->transform().SetPosition({-25.0f + static_cast<float>(i % 20) * 2.5f, 0, -17.0f + static_cast<float>(i / 20) * 3.5f});
      auto* box = hull->AddComponent<RagdollObstacle>();
      box->center = {0, 0.6f, 0};
      box->size = {1.6f, 1.2f, 2.4f};
    }
  }
  // Throws a body from the i-th of a row of spots between the vehicles.
  void Throw(int i) {
    engine::GameObject* at = engine::GameObject::Create("At");
    at->transform().SetPosition({-24.0f + static_cast<float>(i % 40) * 1.2f, 0, -16.0f + static_cast<float>(i / 40 % 10) * 3.5f});
    RagDollController::Spawn(*at, i + 1, i % 2 == 0 ? Str::U_RagdollA : Str::G_RagdollB);
    engine::GameObject::Destroy(at);
  }
};

// One step with N bodies thrown together half a second before (in the air
// and landing) among 200 vehicles.
void BM_RagdollStep(benchmark::State& state) {
  Field field(200);
  const int bodies = static_cast<int>(state.range(0));
  for (int i = 0; i < bodies; ++i) field.Throw(i);
  for (int i = 0; i < 25; ++i) field.engine.Frame(kStep);
  int steps = 0;
  for (auto _ : state) {
    field.engine.Frame(kStep);
    if (++steps == 100) {
      // Keep them flying: a fresh throw before the old ones run out.
      state.PauseTiming();
      for (int i = 0; i < bodies; ++i) field.Throw(i);
      for (int i = 0; i < 25; ++i) field.engine.Frame(kStep);
      steps = 0;
      state.ResumeTiming();
    }
  }
  state.counters["alive"] = static_cast<double>(RagDollController::Alive().size());
  state.counters["vehicles"] = 200;
}
BENCHMARK(BM_RagdollStep)->Arg(0)->Arg(8)->Arg(24)->Arg(48)->Unit(benchmark::kMicrosecond);

// The frame in which N units die at once and the step after it: the cap
// holds the bodies at MAX_ALIVE however many are thrown.
void BM_RagdollMassDeath(benchmark::State& state) {
  const int deaths = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto field = std::make_unique<Field>(200);
    state.ResumeTiming();
    for (int i = 0; i < deaths; ++i) field->Throw(i);
    field->engine.Frame(kStep);
    field->engine.Frame(kStep);
    state.PauseTiming();
    state.counters["alive"] = static_cast<double>(RagDollController::Alive().size());
    field.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RagdollMassDeath)->Arg(48)->Arg(500)->Arg(2000)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
