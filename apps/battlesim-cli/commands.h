#pragma once
// The commands of battlesim-cli. Each takes the arguments after its name and
// returns the exit status: 0 success, 1 a check found problems, 2 bad usage
// or bad input (thrown as InputError and printed by main).

#include <string>
#include <vector>

namespace cli {

struct Context {
  std::string assets;  // asset root, the folder holding Data/
  std::string version;  // the game version battle files are written with and checked against
};

int BalanceCommand(const Context& ctx, const std::vector<std::string>& args);
int StageCommand(const Context& ctx, const std::vector<std::string>& args);
int BattleCommand(const Context& ctx, const std::vector<std::string>& args);
int ReplayCommand(const Context& ctx, const std::vector<std::string>& args);

// Loads ASSETS/Data/balance.bytes into the game's table; a file that is
// missing or malformed is an InputError naming it.
void LoadBalanceTable(const Context& ctx);
std::string BalancePath(const Context& ctx);
std::string StagePath(const Context& ctx, int level);

}  // namespace cli
