#pragma once
// The commands of battlesim-cli. Each takes the arguments after its name and
// returns the exit status: 0 success, 1 a check found problems, 2 bad usage
// or bad input (thrown as InputError and printed by main).

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "setup/stage_file.h"

namespace cli {

struct Context {
  std::string assets;  // asset root, the folder holding Data/
  std::string version;  // the game version battle files are written with and checked against
  // The player's stage folder: a stage N.bytes there stands in front of the
  // shipped level N; empty: none.
  std::string userStages = {};
};

int BalanceCommand(const Context& ctx, const std::vector<std::string>& args);
int StageCommand(const Context& ctx, const std::vector<std::string>& args);
int BattleCommand(const Context& ctx, const std::vector<std::string>& args);
int ReplayCommand(const Context& ctx, const std::vector<std::string>& args);
int BatchCommand(const Context& ctx, const std::vector<std::string>& args);
int SolveCommand(const Context& ctx, const std::vector<std::string>& args);
int ArmyCommand(const Context& ctx, const std::vector<std::string>& args);

// Loads ASSETS/Data/balance.bytes into the game's table; a file that is
// missing or malformed is an InputError naming it.
void LoadBalanceTable(const Context& ctx);
// The same for a table already in memory, path naming it in messages: a
// table that does not read whole or breaks the rules a battle needs
// (CheckBalanceRules without design rules) is an InputError naming the
// record and field.
void LoadBalanceBytes(const std::string& path, std::span<const uint8_t> bytes);
std::string BalancePath(const Context& ctx);
std::string StagePath(const Context& ctx, int level);
// The stage file of level N: the player's own (ctx.userStages) when there
// is one, else StagePath of the shipped level; a level without a stage file
// is an InputError naming the range of the shipped levels.
std::string LevelPath(const Context& ctx, int level);
// The warnings of a sound stage: units of another nation than the stage's,
// a file named N.txt or N.bytes whose stage number is not N. Each one line.
std::vector<std::string> StageWarnings(const std::string& path, const stage::StageData& data);
int KindsCommand(const Context& ctx, const std::vector<std::string>& args);
int MatrixCommand(const Context& ctx, const std::vector<std::string>& args);
int TuneCommand(const Context& ctx, const std::vector<std::string>& args);

}  // namespace cli
