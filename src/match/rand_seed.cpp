/*
 * Flattens both armies into one list of integers, three per unit, and hashes it. The modulo keeps
 * the seed within 0 to 2147483646, so the cast to int32_t never turns negative.
 */
#include "match/rand_seed.h"

#include <vector>

#include "core/math.h"

namespace {

void AppendArmy(const PlayerInfo& player, std::vector<int>& out) {
  for (const UnitInfo& info : player._unitInfos) {
    out.push_back(static_cast<int>(info.uid));
    out.push_back(info.pos._x);
    out.push_back(info.pos._y);
  }
}

}  // namespace

int32_t GetRandSeed(const PlayerInfo& down, const PlayerInfo& up) {
  std::vector<int> values;
  values.reserve(3 * (down._unitInfos.size() + up._unitInfos.size()));
  AppendArmy(down, values);
  AppendArmy(up, values);
  return static_cast<int32_t>(d2::Math::Adler32(values) % 2147483647u);
}

int32_t GetRandSeed() { return GetRandSeed(MatchInfo::Down(), MatchInfo::Up()); }
