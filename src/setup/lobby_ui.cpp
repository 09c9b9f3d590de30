#include "setup/lobby_ui.h"

#include <algorithm>
#include <cmath>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "game/stat.h"
#include "messaging/ads.h"
#include "messaging/notification.h"
#include "messaging/notification_center.h"
#include "progress/game_data.h"
#include "progress/lang.h"
#include "setup/deployment_view.h"
#include "setup/flag_control.h"
#include "setup/lobby_manager.h"
#include "setup/popup_message.h"
#include "setup/ui_text.h"
#include "setup/unit_button.h"
#include "view/res.h"
#include "view/view_constant.h"

namespace {

// key's text with its "{0}" replaced by n.
std::string Counted(const std::string& key, int n) { return Lang::Count(key, n); }

NotificationCenter::Observer WatchObserver(LobbyUI* ui) {
  return NotificationCenter::Observer::Bind<&LobbyUI::On_AdsManager_Ads_WatchFinished>(ui);
}

NotificationCenter::Observer RequestObserver(LobbyUI* ui) {
  return NotificationCenter::Observer::Bind<&LobbyUI::On_AdsManager_Ads_RequestFinished>(ui);
}

}  // namespace

void LobbyUI::Awake() {
  if (NotificationCenter* center = NotificationCenter::Instance()) {
    center->AddObserver(WatchObserver(this), Message::AdsManager_Ads_WatchFinished, {});
  }
}

// Both observers are bound to this object, so neither may outlive it. The request observer goes
// too, because a reply may still be pending when the screen closes.
void LobbyUI::OnDestroy() {
  if (NotificationCenter* center = NotificationCenter::Instance()) {
    center->RemoveObserver(WatchObserver(this));
    center->RemoveObserver(RequestObserver(this));
  }
}

void LobbyUI::Start() {
  MakeCardList(VIEW_CONSTANT::NATION_PREFIXES[0]);
  ShowUnits(game::TIER::S);
  UpdateMoney(0);
  UpdateAdMoney();
  if (engine::Text* gem = AmountGem.Get()) gem->text = GameData::GetGemStr();
  FetchBattleButton();
  if (engine::GameObject* line = Part("Center/PopupMessage")) _popupMessage = line->GetComponent<PopupMessage>();
  SetLockUI();
  ShowStageError();
  ShowEnemy();
}

void LobbyUI::ShowEnemy() {
  const LobbyManager* manager = LobbyManager::Instance();
  if (manager == nullptr || !manager->ready()) {
    if (engine::Image* flag = _enemyFlag.Get()) flag->transform().parent()->gameObject().SetActive(false);
    return;
  }
  if (engine::Image* flag = _enemyFlag.Get()) {
    const std::string name = game::ToString(manager->_oppNation) + "_UP";
    if (Res::_etcSprites.count(name) > 0 && Res::_etcSprites.at(name) != nullptr) {
      flag->sprite = Res::GetSprite(name);
      flag->color = engine::Color::White();
      flag->preserveAspect = true;
    }
  }
  if (engine::Text* text = _enemyText.Get()) {
    // The army by kind, most numerous first (first seen on a tie), so that a
    // player can read it before the battle however small the figures are.
    std::vector<std::pair<game::UID, int>> kinds;
    for (const UnitInfo& unit : manager->GetOpponentUnitInfos()) {
      auto it = std::find_if(kinds.begin(), kinds.end(), [&](const auto& k) { return k.first == unit.uid; });
      if (it == kinds.end()) {
        kinds.emplace_back(unit.uid, 1);
      } else {
        ++it->second;
      }
    }
    std::stable_sort(kinds.begin(), kinds.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    constexpr size_t kLines = 4;
    std::string lines = Lang::Count("{0} units", static_cast<long long>(manager->GetOpponentUnitInfos().size()));
    for (size_t i = 0; i < kinds.size() && i < kLines; ++i) {
      lines += '\n';
      lines += std::to_string(kinds[i].second);
      lines += " x ";
      lines += setup::Tr("UNIT_" + game::ToString(kinds[i].first));
    }
    if (kinds.size() > kLines) {
      std::string more = setup::Tr("+{0} more");
      if (const size_t at = more.find("{0}"); at != std::string::npos) {
        more.replace(at, 3, std::to_string(kinds.size() - kLines));
      }
      lines += '\n';
      lines += more;
    }
    text->text = lines;
    // The panel holds the lines it shows.
    const size_t count = 1 + std::min(kinds.size(), kLines) + (kinds.size() > kLines ? 1 : 0);
    if (engine::Transform* panel = text->transform().parent()) {
      if (auto* rect = panel->gameObject().GetComponent<engine::RectTransform>()) {
        rect->sizeDelta.y = 62.0f + 21.0f * static_cast<float>(count);
      }
    }
    if (auto* rect = text->gameObject().GetComponent<engine::RectTransform>()) {
      rect->sizeDelta.y = 21.0f * static_cast<float>(count) + 4.0f;
    }
  }
}

void LobbyUI::ShowStageError() {
  const LobbyManager* manager = LobbyManager::Instance();
  const bool failed = manager == nullptr || !manager->ready();
  if (engine::GameObject* panel = _stageError.Get()) panel->SetActive(failed);
  if (!failed) return;
  if (engine::Text* text = _stageErrorText.Get()) {
    const int level = GameData::GetCurrentLevel();
    text->text = setup::Tr("Level cannot be loaded") + " (" + std::to_string(level) + ")\n" +
                 (manager != nullptr ? manager->loadError() : std::string()) + "\n" +
                 setup::Tr("Choose another level with the arrows, or go home.");
  }
  // SetLockUI can leave the lock on when there is no manager, so it is hidden again here and this
  // must run after it.
  if (engine::GameObject* lock = _lock.Get()) lock->SetActive(false);
}

void LobbyUI::Update() {
  LobbyManager* manager = LobbyManager::Instance();
  // The opponent's list stands beside its formation in the whole-field
  // view; in the deployment view it would cover part of the half.
  if (engine::Image* flag = _enemyFlag.Get()) {
    const engine::Camera* camera = engine::Camera::main();
    const DeploymentView* view = camera != nullptr ? camera->gameObject().GetComponent<DeploymentView>() : nullptr;
    const bool show = manager != nullptr && manager->ready() && (view == nullptr || view->overview());
    engine::GameObject& panel = flag->transform().parent()->gameObject();
    if (panel.activeSelf() != show) panel.SetActive(show);
  }
  KeepControls(CheckUnitCount(), CheckLevel(), manager != nullptr && manager->CanUndo());
  if (engine::Button* load = _loadPresetBtn.Get()) load->interactable = manager != nullptr && manager->HasPreset();
  HandleKeys();
}

void LobbyUI::HandleKeys() {
  if (!PlacementScreen::HandleKeys()) return;
  if (engine::Input::GetKeyDown(engine::Key::F1)) {
    if (engine::GameObject* help = Part("HelpCanvas")) help->SetActive(true);
  }
}

game::UID LobbyUI::CardUid(const engine::GameObject& button) const {
  const auto* card = button.GetComponent<UnitButton>();
  return card != nullptr ? card->_uid : game::UID::None;
}

void LobbyUI::SetUnitButton(int no, game::UID uid) { SetCard<UnitButton>(no, uid); }

void LobbyUI::Dropdown_IndexChanged(int index) {
  if (!ShowNationCards(index)) return;
  if (LobbyManager* manager = LobbyManager::Instance()) {
    manager->ChooseNation(index);
    manager->ClearAll();
  }
}

void LobbyUI::ClearAll() {
  if (LobbyManager* manager = LobbyManager::Instance()) manager->ClearAll();
}

void LobbyUI::LoadHome() { engine::SceneManager::LoadScene("Home"); }

// The label shows what is left of the cap: 1000 with 350 used gives 650. Without a manager the cap
// counts as 0.
void LobbyUI::UpdateMoney(int32_t used) {
  const LobbyManager* manager = LobbyManager::Instance();
  const int32_t max = manager != nullptr ? manager->MaxMoney() : 0;
  if (engine::GameObject* cap = Part("TopCenter/BgCenter/SalaryCap")) {
    if (auto* text = cap->GetComponent<engine::Text>()) text->text = GameData::FormatGrouped(max - used);
  }
}

void LobbyUI::UpdateAdMoney() {
  engine::Text* text = AdMoney.Get();
  const LobbyManager* manager = LobbyManager::Instance();
  if (text == nullptr || manager == nullptr) return;
  if (manager->AdMovie()) {
    text->text = setup::Tr("Done");
  } else {
    const float bonus = static_cast<float>(manager->MaxMoney()) * LobbyManager::AdMovieMoney;
    text->text = GameData::FormatGrouped(static_cast<int32_t>(std::nearbyint(bonus)));
  }
}

bool LobbyUI::CheckUnitCount() const {
  const LobbyManager* manager = LobbyManager::Instance();
  return manager != nullptr && manager->GetMyUnitCount() > 0;
}

bool LobbyUI::CheckLevel() const { return LobbyManager::LevelUnlocked(); }

void LobbyUI::SetLockUI() {
  const LobbyManager* manager = LobbyManager::Instance();
  const bool playable = manager == nullptr || manager->ready();
  if (engine::GameObject* lock = _lock.Get()) lock->SetActive(playable && !CheckLevel());
}

void LobbyUI::StartPvE() {
  if (!CheckUnitCount() || !CheckLevel()) return;
  LobbyManager* manager = LobbyManager::Instance();
  if (manager == nullptr) return;
  manager->StartPvE(static_cast<game::NATION>(NationIndex() + 1));
}

void LobbyUI::ViewAdMovie() {
  const LobbyManager* manager = LobbyManager::Instance();
  if (manager != nullptr && manager->AdMovie()) return;
  NotificationCenter* center = NotificationCenter::Instance();
  if (center == nullptr) {
    ShowNoAdsAlertPopup();
    return;
  }
  center->AddObserver(RequestObserver(this), Message::AdsManager_Ads_RequestFinished, {});
}

void LobbyUI::ShowNoAdsAlertPopup() {
  engine::Debug::LogError("No AD!!");
  if (engine::GameObject* popup = _noAdPopup.Get()) popup->SetActive(true);
}

void LobbyUI::On_AdsManager_Ads_WatchFinished(Notification* notification) {
  if (notification->GetInt("result", -1) != static_cast<int32_t>(EAdsResult::Finished)) return;
  if (notification->GetString("zoneId") != AdZone::LobbyAd) return;
  // The flag is set before the label is refreshed, because UpdateAdMoney reads it to choose
  // between "Done" and the amount.
  if (LobbyManager* manager = LobbyManager::Instance()) manager->SetAdMovie(true);
  UpdateAdMoney();
}

void LobbyUI::On_AdsManager_Ads_RequestFinished(Notification* notification) {
  const int32_t state = notification->GetInt("state", -1);
  if (notification->GetString("zoneId") == AdZone::LobbyAd &&
      (state == static_cast<int32_t>(EAdsReadyState::Ready) || state == static_cast<int32_t>(EAdsReadyState::NotReady))) {
    ShowNoAdsAlertPopup();
  }
  if (NotificationCenter* center = NotificationCenter::Instance()) center->RemoveObserver(RequestObserver(this));
}

void LobbyUI::Undo() {
  if (LobbyManager* manager = LobbyManager::Instance()) manager->Undo();
}

int LobbyUI::NationIndex() const {
  const FlagControl* flags = _flagControl.Get();
  return flags != nullptr ? flags->Selected() : 0;
}

void LobbyUI::ShowNation(int index) {
  FlagControl* flags = _flagControl.Get();
  for (int step = 0; flags != nullptr && flags->Selected() != index && step < 2; ++step) flags->OnClicked(false);
}

void LobbyUI::SavePreset() {
  LobbyManager* manager = LobbyManager::Instance();
  if (manager == nullptr) return;
  if (manager->SavePreset(NationIndex())) {
    ShowPopupMessage(Counted("Army saved for this level: {0} units", manager->GetMyUnitCount()));
  } else {
    ShowPopupMessage(setup::Tr("Place units before saving"));
  }
}

void LobbyUI::LoadPreset() {
  LobbyManager* manager = LobbyManager::Instance();
  if (manager == nullptr) return;
  int nation = 0;
  if (!manager->PresetNation(nation)) {
    ShowPopupMessage(setup::Tr("No saved army for this level"));
    return;
  }
  ShowNation(nation);
  int stored = 0;
  const int placed = manager->LoadPreset(&stored);
  if (placed < 0) {
    ShowPopupMessage(setup::Tr("No saved army for this level"));
  } else if (placed < stored) {
    ShowPopupMessage(setup::Tr("Not enough money") + ": " + Counted("{0} units loaded", placed) + " / " +
                     std::to_string(stored));
  } else {
    ShowPopupMessage(Counted("Army loaded: {0} units", placed));
  }
}
