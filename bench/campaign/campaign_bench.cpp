// The campaign headless: every level fought by its found win
// (data/stages/solutions/N.txt), on one thread and on all of them; the
// counters give level battles per second, so the speed-up over one thread
// reads straight off the two lines. Goal: the whole campaign under 2 s on one
// core, and at least 0.8 x cores speed-up.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "battle_run.h"
#include "commands.h"
#include "setup/stage_file.h"

namespace {

std::vector<cli::BattleJob> CampaignJobs() {
  static std::vector<cli::BattleJob> jobs = [] {
    cli::LoadBalanceTable(cli::Context{BS_ASSET_DIR, ""});
    std::vector<cli::BattleJob> out;
    for (int level = 1;; ++level) {
      const std::string solution = std::string(BS_SOURCE_DIR) + "/data/stages/solutions/" + std::to_string(level) + ".txt";
      cli::BattleJob job;
      try {
        job.down = cli::LoadArmyFile(solution);
      } catch (const cli::InputError&) {
        break;
      }
      const stage::StageData data = cli::LoadStageFile(cli::StagePath(cli::Context{BS_ASSET_DIR, ""}, level));
      job.up = cli::ToUnitInfos(data);
      job.upNation = static_cast<game::NATION>(data.nation);
      job.level = level;
      out.push_back(std::move(job));
    }
    return out;
  }();
  return jobs;
}

// One iteration: the whole campaign, each level once, on threads threads.
void BM_Campaign(benchmark::State& state) {
  const std::vector<cli::BattleJob> jobs = CampaignJobs();
  const int threads = state.range(0) == 0 ? cli::HardwareThreads() : static_cast<int>(state.range(0));
  int64_t won = 0;
  for (auto _ : state) {
    std::vector<cli::BattleOutcome> outcomes(jobs.size());
    cli::ParallelFor(jobs.size(), threads, [&](size_t i) { outcomes[i] = cli::RunJob(jobs[i]); });
    for (const cli::BattleOutcome& o : outcomes) won += o.DownWon() ? 1 : 0;
    benchmark::DoNotOptimize(outcomes.data());
  }
  state.counters["levels"] = static_cast<double>(jobs.size());
  state.counters["threads"] = threads;
  state.counters["won_per_campaign"] = static_cast<double>(won) / static_cast<double>(state.iterations());
  state.counters["battles_per_s"] =
      benchmark::Counter(static_cast<double>(jobs.size() * state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Campaign)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// Level battles in bulk: 8 rounds of the campaign per iteration, so that
// every thread has work to the end and the rate measures the speed-up.
void BM_LevelBattles(benchmark::State& state) {
  const std::vector<cli::BattleJob> jobs = CampaignJobs();
  const int threads = state.range(0) == 0 ? cli::HardwareThreads() : static_cast<int>(state.range(0));
  constexpr size_t ROUNDS = 8;
  for (auto _ : state) {
    std::vector<cli::BattleOutcome> outcomes(jobs.size() * ROUNDS);
    cli::ParallelFor(outcomes.size(), threads, [&](size_t i) { outcomes[i] = cli::RunJob(jobs[i % jobs.size()]); });
    benchmark::DoNotOptimize(outcomes.data());
  }
  state.counters["threads"] = threads;
  state.counters["battles_per_s"] =
      benchmark::Counter(static_cast<double>(jobs.size() * ROUNDS * state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LevelBattles)->Arg(1)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
