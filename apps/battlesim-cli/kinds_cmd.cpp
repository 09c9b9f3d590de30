// battlesim-cli kinds: the unit kinds an army file or stage may name.
#include <cinttypes>
#include <cstdio>

#include "cli_io.h"
#include "commands.h"
#include "game/stat.h"
#include "setup/stage_file.h"

namespace cli {

int KindsCommand(const Context& ctx, const std::vector<std::string>& args) {
  if (!args.empty()) throw InputError("usage: battlesim-cli kinds");
  LoadBalanceTable(ctx);
  std::printf("%-14s %-6s %-4s %5s %5s %6s %s\n", "KIND", "NATION", "TIER", "UID", "COIN", "GEM", "RANGE");
  for (int32_t v = 1; v < static_cast<int32_t>(game::UID::Size); ++v) {
    if (!stage::IsDeployable(v)) continue;
    const game::UID uid = static_cast<game::UID>(v);
    const game::Props* p = game::Stat::Get(uid);
    if (p == nullptr) continue;
    std::printf("%-14s %-6s %-4s %5" PRId32 " %5" PRId32 " %6" PRId32 " %" PRId32 "-%" PRId32 "\n",
                game::ToString(uid).c_str(), game::ToString(game::NationOf(uid)).c_str(),
                game::ToString(p->_tier).c_str(), v, p->_coin, p->_gem, p->_minRange, p->_maxRange);
  }
  // The catalogue sells the epic kinds, but neither the lobby nor the custom
  // battle asks whether one was bought: both deploy every listed kind.
  std::printf(
      "Tier E kinds (epic) are sold for gems in the catalogue; the lobby and the custom battle deploy every kind, "
      "bought or not.\n");
  return 0;
}

}  // namespace cli
