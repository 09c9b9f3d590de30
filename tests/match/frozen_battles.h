#pragma once
// What the battle tests of the match layer share: the frozen balance table
// (the numbers their expectations were taken with) and a row of one kind
// across the field.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/vector.h"
#include "game/enums.h"
#include "game/stat.h"
#include "match/match_info.h"

inline void LoadFrozenTable() {
  std::ifstream in(BS_FROZEN_ASSET_DIR "/Data/balance.bytes", std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_TRUE(game::Stat::LoadData(bytes));
}

// count units of one kind side by side at depth y (hundredths), five metres
// apart from twelve metres left of the centre.
inline std::vector<UnitInfo> Row(game::UID uid, int count, int y) {
  std::vector<UnitInfo> out;
  for (int i = 0; i < count; ++i) out.emplace_back(uid, d2::Vector(-1200 + 500 * i, y));
  return out;
}
