#include "setup/sample_battle.h"

#include <string>
#include <vector>

#include "engine/log.h"
#include "game/stat.h"
#include "match/match_info.h"
#include "progress/initializer.h"
#include "setup/stage_file.h"
#include "setup/user_stages.h"

namespace setup {

bool PrepareSampleBattle() {
  if (!Initializer::TryInit()) return false;
  std::vector<uint8_t> bytes;
  std::string error;
  if (!UserStages::ReadShipped(1, bytes, error)) {
    engine::Debug::LogError(">>>>> no sample battle: " + error);
    return false;
  }
  stage::StageData data;
  try {
    data = stage::LoadStage(bytes);
  } catch (const stage::FormatError& e) {
    engine::Debug::LogError(std::string(">>>>> no sample battle: ") + e.what());
    return false;
  }
  using game::UID;
  // Two ranks across the middle of the lower half, in hundredths.
  const struct {
    UID uid;
    int32_t x, y;
  } army[] = {
      {UID::U_Rifle, -600, -1500}, {UID::U_Rifle, -200, -1500}, {UID::U_Rifle, 200, -1500},
      {UID::U_Rifle, 600, -1500},  {UID::U_MG, -400, -2000},    {UID::U_MG, 400, -2000},
      {UID::U_Bar, 0, -2000},
  };
  std::vector<UnitInfo> down;
  for (const auto& unit : army) down.emplace_back(unit.uid, d2::Vector(unit.x, unit.y));
  std::vector<UnitInfo> up;
  for (const stage::UnitInfo& unit : data.unitInfos) up.emplace_back(static_cast<UID>(unit.uid), d2::Vector(unit.x, unit.y));
  MatchInfo::Down().Init(PLAYER_MODE::AI, 0, "name1", 10, game::NATION::USA, down);
  MatchInfo::Up().Init(PLAYER_MODE::AI, 1, "name2", 10, static_cast<game::NATION>(data.nation), up);
  MatchInfo::Setting(GAME_MODE::CUSTOM, game::SIDE::DOWN);
  return true;
}

}  // namespace setup
