#include "battle_run.h"

#include <atomic>
#include <exception>
#include <map>
#include <mutex>
#include <thread>

#include "cli_io.h"
#include "game/base_unit.h"
#include "game/game_logic.h"
#include "game/stat.h"
#include "game/state_hash.h"
#include "match/headless_match.h"
#include "match/match_result.h"

namespace cli {

namespace {

using game::BaseUnit;
using game::GameLogic;
using game::SIDE;

// The level store of one job: its level is the current and newest one, and
// the unlock a win writes goes nowhere.
class JobProgress final : public IProgressStore {
 public:
  explicit JobProgress(int32_t level) : _current(level), _last(level) {}
  int32_t GetCurrentLevel() override { return _current; }
  int32_t GetLastLevel() override { return _last; }
  void SetLastLevel(int32_t level) override { _last = level; }

 private:
  int32_t _current;
  int32_t _last;
};

// Adds to value, coinLeft and survivors instead of setting them, so the caller passes them in at
// zero and empty. coinLeft may be null if the full prices are not wanted.
void ReadSide(SIDE side, int64_t& value, int64_t* coinLeft, std::string& survivors) {
  std::map<int32_t, int> byKind;
  for (const BaseUnit* unit : GameLogic::GetUnitList(side)) {
    ++byKind[static_cast<int32_t>(unit->Uid())];
    // Multiplies before dividing: a unit of price 100 with 30 of 40 health counts 75, while 30 /
    // 40 in whole numbers would be 0. The product is 64 bits wide, and the test keeps a maximum
    // health of 0 out of the division.
    if (unit->Hp() > 0) value += static_cast<int64_t>(unit->Coin()) * unit->CurHp() / unit->Hp();
    if (coinLeft) *coinLeft += unit->Coin();
  }
  for (const auto& [uid, n] : byKind) {
    survivors += (survivors.empty() ? "" : ", ") + game::ToString(static_cast<game::UID>(uid)) + " " + std::to_string(n);
  }
}

}  // namespace

BattleOutcome RunJob(const BattleJob& job) {
  PlayerInfo down;
  PlayerInfo up;
  // front() needs a unit, so an empty army gets no nation here.
  const game::NATION downNation = job.down.empty() ? game::NATION::NONE : game::NationOf(job.down.front().uid);
  down.Init(PLAYER_MODE::AI, PlayerInfo::AI_DB_ID, "DOWN", PlayerInfo::DUMMY_ELO, downNation, job.down);
  up.Init(PLAYER_MODE::AI, PlayerInfo::AI_DB_ID, "UP", PlayerInfo::DUMMY_ELO, job.upNation, job.up);
  JobProgress progress(job.level > 0 ? job.level : 1);
  MatchServices services;
  if (job.mode == GAME_MODE::LEVEL) services.progress = &progress;
  HeadlessOptions options;
  options.maxFrames = job.maxFrames;
  BattleOutcome out;
  const HeadlessResult r = RunHeadlessMatch(job.mode, down, up, nullptr, services, options, out.ok);
  // On a refusal the remaining fields keep their defaults and json stays empty, so callers must
  // look at ok first.
  if (!out.ok) return out;
  out.finished = r.finished;
  out.winSide = r.winSide;
  out.frame = r.frame;
  out.seed = r.seed;
  out.hash = game::StateHash();
  out.upCount = r.upCount;
  out.downCount = r.downCount;
  ReadSide(SIDE::UP, out.upValue, nullptr, out.upSurvivors);
  ReadSide(SIDE::DOWN, out.downValue, &out.downCoinLeft, out.downSurvivors);
  out.json = MatchResultJson(r.finished, r.winSide, r.frame, r.seed, out.hash);
  return out;
}

std::vector<UnitInfo> ToUnitInfos(const std::vector<ArmyUnit>& units) {
  std::vector<UnitInfo> infos;
  for (const ArmyUnit& u : units) infos.emplace_back(u.uid, d2::Vector(u.x, u.y));
  return infos;
}

std::vector<UnitInfo> ToUnitInfos(const stage::StageData& data) {
  std::vector<UnitInfo> infos;
  for (const stage::UnitInfo& u : data.unitInfos) infos.emplace_back(static_cast<game::UID>(u.uid), d2::Vector(u.x, u.y));
  return infos;
}

std::vector<UnitInfo> LoadArmyFile(const std::string& path) {
  ProblemList problems;
  const std::vector<ArmyUnit> units = ParseArmy(path, ReadText(path), true, problems);
  if (!problems.empty()) throw InputError(problems.front());
  return ToUnitInfos(units);
}

stage::StageData LoadStageFile(const std::string& path) {
  stage::StageData data;
  ProblemList problems;
  if (path.size() >= 4 && path.compare(path.size() - 4, 4, ".txt") == 0) {
    data = ParseStageText(path, ReadText(path), true, problems);
  } else {
    const std::vector<uint8_t> bytes = ReadBytes(path);
    problems = CheckStageBytes(path, bytes, true);
    if (problems.empty()) data = stage::LoadStage(bytes);
  }
  if (!problems.empty()) throw InputError(problems.front());
  return data;
}

int64_t ArmyCost(const std::vector<UnitInfo>& units) {
  int64_t cost = 0;
  for (const UnitInfo& u : units) {
    // A kind without an entry in the table adds nothing to the cost.
    if (const game::Props* props = game::Stat::Get(u.uid)) cost += props->_coin;
  }
  return cost;
}

void ParallelFor(size_t count, int threads, const std::function<void(size_t)>& work) {
  // Without extra threads the work runs in index order, and an exception leaves at once, skipping
  // the remaining indexes.
  if (threads <= 1 || count <= 1) {
    for (size_t i = 0; i < count; ++i) work(i);
    return;
  }
  std::atomic<size_t> next{0};
  std::exception_ptr failure;
  std::mutex failureMutex;
  auto loop = [&] {
    for (;;) {
      // The atomic step gives every index to one thread only, and a thread that finishes early
      // simply takes the next one.
      const size_t i = next.fetch_add(1);
      if (i >= count) return;
      try {
        work(i);
      } catch (...) {
        const std::lock_guard<std::mutex> lock(failureMutex);
        // Several threads may fail at about the same time; the first to get the lock is the one
        // reported.
        if (!failure) failure = std::current_exception();
        // Moves the counter to the end, so the other threads stop when they ask for their next
        // index. Work already begun still runs to its end.
        next.store(count);
        return;
      }
    }
  };
  // Three items and eight threads give n = 3: two pool threads and the calling thread, which runs
  // the same loop.
  const size_t n = std::min(count, static_cast<size_t>(threads));
  std::vector<std::thread> pool;
  pool.reserve(n - 1);
  for (size_t t = 1; t < n; ++t) pool.emplace_back(loop);
  loop();
  // The threads use locals of this function by reference, so all must be joined before it returns
  // or throws. After the joins failure can be read without the lock.
  for (std::thread& th : pool) th.join();
  if (failure) std::rethrow_exception(failure);
}

int HardwareThreads() {
  // The standard lets this return 0 if the number is not known.
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int>(n);
}

int ParseThreads(const std::string& option, const std::string& text) {
  int32_t value = 0;
  if (!ParseInt32(text, value) || value < 1 || value > 1024) {
    throw InputError(option + ": " + Quoted(text) + " is not a thread count from 1 to 1024");
  }
  return value;
}

}  // namespace cli
