#include "setup/challenge_actions.h"

#include <stdexcept>

#include "engine/clipboard.h"
#include "engine/log.h"
#include "game/stat.h"
#include "progress/game_data.h"
#include "progress/lang.h"
#include "setup/custom_manager.h"
#include "setup/custom_ui.h"
#include "setup/lobby_manager.h"

namespace setup {

std::string ArmyCode(const std::vector<UnitInfo>& army, std::string& error) {
  std::vector<stage::ChallengeUnit> units;
  units.reserve(army.size());
  for (const UnitInfo& u : army) units.push_back({static_cast<int32_t>(u.uid), u.pos._x, u.pos._y});
  try {
    return stage::EncodeChallenge(units);
  } catch (const std::invalid_argument& e) {
    error = e.what();
    return {};
  }
}

namespace {

std::string Copy(const std::vector<UnitInfo>& army, std::optional<int32_t> level) {
  if (army.empty()) return Lang::Text("Place an army first.");
  std::string error;
  const std::string code = ArmyCode(army, error);
  if (code.empty()) return Lang::Text(error);
  if (!engine::Clipboard::SetText(stage::ChallengeText(code, level))) {
    engine::Debug::LogWarning("challenge: the clipboard refused the code");
    return Lang::Text("The clipboard could not take the challenge.");
  }
  engine::Debug::Log("challenge copied: " + code);
  return Lang::Count("Challenge copied: {0} units", static_cast<long long>(army.size()));
}

}  // namespace

std::string CopyLobbyChallenge() {
  const LobbyManager* lobby = LobbyManager::Instance();
  if (!lobby) return {};
  return Copy(lobby->GetMyUnitInfos(), GameData::GetCurrentLevel());
}

std::string CopyCustomChallenge() {
  const CustomManager* custom = CustomManager::Instance();
  if (!custom) return {};
  return Copy(CustomManager::GetUnitInfos(custom->_downUnitInfoObj, game::SIDE::DOWN), std::nullopt);
}

std::string EnterCustomChallenge() {
  CustomManager* custom = CustomManager::Instance();
  if (!custom) return {};
  const stage::PastedChallenge pasted = stage::FindChallenge(engine::Clipboard::GetText());
  const stage::ChallengeResult decoded = stage::DecodeChallenge(pasted.code);
  if (!decoded.error.empty()) {
    engine::Debug::Log("challenge refused: " + decoded.error);
    return Lang::Format(decoded.errorKey, decoded.errorArgs);
  }
  std::vector<UnitInfo> army;
  army.reserve(decoded.units.size());
  for (const stage::ChallengeUnit& u : decoded.units) {
    const auto uid = static_cast<game::UID>(u.uid);
    if (game::Stat::Get(uid) == nullptr) return Lang::Text("This challenge code holds a kind this game does not know.");
    army.emplace_back(uid, d2::Vector(u.x, u.y));
  }
  custom->StandUpArmy(army);
  return Lang::Count("Challenge entered: {0} units", static_cast<long long>(army.size()));
}

}  // namespace setup
