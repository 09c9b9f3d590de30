// The sample battles of the determinism checks (scripts/determinism_battles.txt)
// run on several threads of one process at once must give exactly the state
// hashes and results they give one after the other on one thread: the
// simulation's state is per thread and the balance table is shared read-only.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <latch>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "army_text.h"
#include "cli_io.h"
#include "commands.h"
#include "game/stat.h"
#include "game/state_hash.h"
#include "match/headless_match.h"
#include "match/match_info.h"
#include "setup/stage_file.h"

namespace {

constexpr int32_t HASH_EVERY = 100;
constexpr int THREADS = 4;

// The level store of one battle: the level is the current and the newest one.
class Progress final : public IProgressStore {
 public:
  explicit Progress(int32_t level) : _level(level) {}
  int32_t GetCurrentLevel() override { return _level; }
  int32_t GetLastLevel() override { return _level; }
  void SetLastLevel(int32_t) override {}

 private:
  int32_t _level;
};

struct Battle {
  std::string line;
  GAME_MODE mode = GAME_MODE::LEVEL;
  int32_t level = 1;
  PlayerInfo down;
  PlayerInfo up;
};

// What one run of a battle shows: the hash every HASH_EVERY frames, then the
// result and the final hash.
using Trace = std::vector<uint64_t>;

std::vector<UnitInfo> ToInfos(const std::vector<cli::ArmyUnit>& units) {
  std::vector<UnitInfo> infos;
  for (const cli::ArmyUnit& u : units) infos.emplace_back(u.uid, d2::Vector(u.x, u.y));
  return infos;
}

std::vector<UnitInfo> ToInfos(const stage::StageData& data) {
  std::vector<UnitInfo> infos;
  for (const stage::UnitInfo& u : data.unitInfos) infos.emplace_back(static_cast<game::UID>(u.uid), d2::Vector(u.x, u.y));
  return infos;
}

std::vector<UnitInfo> Army(const std::string& path) {
  cli::ProblemList problems;
  std::vector<UnitInfo> infos = ToInfos(cli::ParseArmy(path, cli::ReadText(path), true, problems));
  EXPECT_TRUE(problems.empty()) << problems.front();
  return infos;
}

// The armies of one argument list, as the battle command sets them up.
Battle Prepare(const std::string& line) {
  const std::string root = BS_SOURCE_DIR;
  Battle b;
  b.line = line;
  std::istringstream words(line);
  std::vector<std::string> args{std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
  std::vector<UnitInfo> down;
  std::vector<UnitInfo> up;
  game::NATION upNation = game::NATION::NONE;
  for (size_t i = 0; i + 1 < args.size(); i += 2) {
    const std::string& key = args[i];
    const std::string& value = args[i + 1];
    if (key == "--army") {
      down = Army(root + "/" + value);
    } else if (key == "--up-army") {
      up = Army(root + "/" + value);
      upNation = game::NationOf(up.front().uid);
    } else if (key == "--level" || key == "--stage") {
      cli::ProblemList problems;
      stage::StageData data;
      if (key == "--level") {
        b.level = std::stoi(value);
        data = stage::LoadStage(cli::ReadBytes(cli::StagePath(cli::Context{BS_FROZEN_ASSET_DIR, ""}, b.level)));
      } else {
        const std::string path = root + "/" + value;
        data = cli::ParseStageText(path, cli::ReadText(path), true, problems);
      }
      EXPECT_TRUE(problems.empty()) << problems.front();
      up = ToInfos(data);
      upNation = static_cast<game::NATION>(data.nation);
    } else if (key == "--mode") {
      b.mode = value == "custom" ? GAME_MODE::CUSTOM : GAME_MODE::LEVEL;
    } else {
      ADD_FAILURE() << "the threaded battle test does not know " << key << " (" << line << ")";
    }
  }
  EXPECT_FALSE(down.empty() || up.empty()) << line;
  if (down.empty() || up.empty()) return b;
  b.down.Init(PLAYER_MODE::AI, PlayerInfo::AI_DB_ID, "DOWN", PlayerInfo::DUMMY_ELO, game::NationOf(down.front().uid),
              down);
  b.up.Init(PLAYER_MODE::AI, PlayerInfo::AI_DB_ID, "UP", PlayerInfo::DUMMY_ELO, upNation, up);
  return b;
}

std::vector<Battle> SampleBattles() {
  std::ifstream list(std::string(BS_SOURCE_DIR) + "/scripts/determinism_battles.txt");
  std::vector<Battle> battles;
  std::string line;
  while (std::getline(list, line)) {
    if (line.empty() || line[0] == '#') continue;
    battles.push_back(Prepare(line));
  }
  return battles;
}

Trace RunBattle(const Battle& b) {
  Progress progress(b.level);
  MatchServices services;
  if (b.mode == GAME_MODE::LEVEL) services.progress = &progress;
  Trace trace;
  HeadlessOptions options;
  options.afterFrame = [&](int32_t frame) {
    if (frame % HASH_EVERY == 0) trace.push_back(game::StateHash());
  };
  bool ok = false;
  const HeadlessResult r = RunHeadlessMatch(b.mode, b.down, b.up, nullptr, services, options, ok);
  trace.insert(trace.end(), {ok ? 1u : 0u, r.finished ? 1u : 0u, static_cast<uint64_t>(r.winSide),
                             static_cast<uint64_t>(r.frame), static_cast<uint64_t>(r.seed),
                             static_cast<uint64_t>(r.upCount), static_cast<uint64_t>(r.downCount), game::StateHash()});
  return trace;
}

TEST(ThreadedBattlesTest, SampleBattlesOnSeveralThreadsMatchOneThread) {
  cli::LoadBalanceTable(cli::Context{BS_FROZEN_ASSET_DIR, ""});
  const std::vector<Battle> battles = SampleBattles();
  ASSERT_GE(battles.size(), 4u);

  std::vector<Trace> reference;
  for (const Battle& b : battles) {
    reference.push_back(RunBattle(b));
    ASSERT_EQ(reference.back()[reference.back().size() - 8], 1u) << b.line << ": the mode has no rules";
  }

  // Every thread runs every battle, each starting at a different one, so that
  // different battles overlap in time; all start together.
  std::vector<std::vector<Trace>> results(THREADS, std::vector<Trace>(battles.size()));
  std::latch start(THREADS);
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; ++t) {
    threads.emplace_back([&, t] {
      start.arrive_and_wait();
      for (size_t k = 0; k < battles.size(); ++k) {
        const size_t i = (k + static_cast<size_t>(t)) % battles.size();
        results[t][i] = RunBattle(battles[i]);
      }
    });
  }
  for (std::thread& th : threads) th.join();

  for (int t = 0; t < THREADS; ++t) {
    for (size_t i = 0; i < battles.size(); ++i) {
      EXPECT_EQ(results[t][i], reference[i]) << "thread " << t << ", battle '" << battles[i].line << "'";
    }
  }
}

}  // namespace
