#pragma once
// Battles as plain values, run on any thread, and a pool that runs many.
//
// A BattleJob holds everything one headless match needs; RunJob plays it on
// the calling thread without touching the shared match settings (MatchInfo),
// so jobs on different threads do not interfere: the simulation's state is
// per thread and the balance table is shared read-only. A job gives the same
// outcome on any thread and in any order.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "army_text.h"
#include "match/match_info.h"
#include "setup/stage_file.h"

namespace cli {

struct BattleJob {
  std::vector<UnitInfo> down;  // the player's army, as placed on the bottom half
  std::vector<UnitInfo> up;    // stored unmirrored, as a stage holds it
  game::NATION upNation = game::NATION::NONE;
  GAME_MODE mode = GAME_MODE::LEVEL;
  int32_t level = 1;  // the current level in level mode (0: none)
  int32_t maxFrames = 25 * 60 * 10;
};

struct BattleOutcome {
  bool ok = false;        // false: the driver refused the battle
  bool finished = false;  // false: stopped at the frame limit
  game::SIDE winSide = game::SIDE::NONE;
  int32_t frame = 0;
  int32_t seed = 0;
  uint64_t hash = 0;
  int32_t upCount = 0;
  int32_t downCount = 0;
  // Of the survivors: the price of each weighted by its health left, summed.
  int64_t upValue = 0;
  int64_t downValue = 0;
  int64_t downCoinLeft = 0;  // full prices of the DOWN survivors
  // Survivors by kind name, in kind order, "U_Rifle 3, U_AT 1".
  std::string upSurvivors;
  std::string downSurvivors;
  // The one-line JSON result, as "battle --json" prints it.
  std::string json;
  bool DownWon() const { return finished && winSide == game::SIDE::DOWN; }
};

BattleOutcome RunJob(const BattleJob& job);

std::vector<UnitInfo> ToUnitInfos(const std::vector<ArmyUnit>& units);
std::vector<UnitInfo> ToUnitInfos(const stage::StageData& data);
// An army file's units; its first problem is an InputError.
std::vector<UnitInfo> LoadArmyFile(const std::string& path);
// A stage file, binary or a .txt source; a problem or a stage without units
// is an InputError.
stage::StageData LoadStageFile(const std::string& path);
// The army of a challenge code; a code that does not decode, or holds a kind
// the loaded balance table has no record for, is an InputError of one
// sentence after option.
std::vector<UnitInfo> LoadArmyCode(const std::string& option, const std::string& code);
// An army file's text: a comment line, then one "KIND X Y" line a unit.
std::string ArmyFileText(const std::vector<UnitInfo>& army, const std::string& note);

// The money an army costs by the loaded balance table.
int64_t ArmyCost(const std::vector<UnitInfo>& units);

// Calls work(i) for i in [0, count) on threads worker threads (1: the
// calling thread only). Which thread runs which i is not fixed, so work must
// write only its own slot. An exception from work is rethrown here after all
// threads stopped.
void ParallelFor(size_t count, int threads, const std::function<void(size_t)>& work);

// The number of processors, at least 1.
int HardwareThreads();

// "--threads N" style value: a whole number from 1 to 1024.
int ParseThreads(const std::string& option, const std::string& text);

}  // namespace cli
