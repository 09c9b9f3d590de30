#include "setup/lobby_ui.h"

#include "engine/camera.h"

#include "setup/card_list.h"

#include <algorithm>
#include <cmath>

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
#include "setup/flag_control.h"
#include "setup/deployment_view.h"
#include "setup/lobby_manager.h"
#include "setup/popup_message.h"
#include "setup/ui_text.h"
#include "setup/unit_button.h"
#include "view/res.h"
#include "view/uid_extensions.h"
#include "view/view_constant.h"

namespace {

// key's text with its "{0}" replaced by n.
std::string Counted(const std::string& key, int n) { return Lang::Count(key, n); }

const engine::Color kTabShown{0.55f, 0.62f, 0.38f, 1};
const engine::Color kTabHidden{0.25f, 0.28f, 0.21f, 1};

NotificationCenter::Observer WatchObserver(LobbyUI* ui) {
  return NotificationCenter::Observer::Bind<&LobbyUI::On_AdsManager_Ads_WatchFinished>(ui);
}

NotificationCenter::Observer RequestObserver(LobbyUI* ui) {
  return NotificationCenter::Observer::Bind<&LobbyUI::On_AdsManager_Ads_RequestFinished>(ui);
}

}  // namespace

engine::GameObject* LobbyUI::Part(const std::string& path) const {
  engine::Transform* part = transform().Find(path);
  return part != nullptr ? &part->gameObject() : nullptr;
}

void LobbyUI::Awake() {
  if (NotificationCenter* center = NotificationCenter::Instance()) {
    center->AddObserver(WatchObserver(this), Message::AdsManager_Ads_WatchFinished, {});
  }
}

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
  if (engine::GameObject* battle = Part("BottomRight/Battle")) _battleBtn = battle->GetComponent<engine::Button>();
  if (engine::GameObject* mask = Part("BottomRight/Battle/Mask")) _battleMask = mask->GetComponent<engine::Image>();
  if (engine::Button* battle = _battleBtn.Get()) battle->interactable = false;
  if (engine::Image* mask = _battleMask.Get()) mask->gameObject().SetActive(true);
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
  engine::Button* battle = _battleBtn.Get();
  if (battle != nullptr) {
    engine::GameObject* mask = _battleMask ? &_battleMask->gameObject() : nullptr;
    if (!CheckUnitCount() && battle->interactable) {
      battle->interactable = false;
      if (mask != nullptr) mask->SetActive(true);
    } else if (CheckUnitCount() && !battle->interactable && CheckLevel()) {
      battle->interactable = true;
      if (mask != nullptr) mask->SetActive(false);
    }
  }
  if (engine::Button* undo = _undoBtn.Get()) undo->interactable = manager != nullptr && manager->CanUndo();
  if (engine::Button* load = _loadPresetBtn.Get()) load->interactable = manager != nullptr && manager->HasPreset();
  const size_t shown = static_cast<size_t>(shownTier_) - 1;
  for (size_t i = 0; i < _tabs.size(); ++i) {
    if (engine::Image* tab = _tabs[i].Get()) tab->color = i == shown ? kTabShown : kTabHidden;
  }
  HandleKeys();
}

void LobbyUI::HandleKeys() {
  using engine::Input;
  using engine::Key;
  if (Input::GetKeyDown(Key::Escape)) {
    for (const auto& panel : _panels) {
      if (engine::GameObject* open = panel.Get(); open != nullptr && open->activeSelf()) {
        open->SetActive(false);
        return;
      }
    }
    LoadHome();
    return;
  }
  const bool control = Input::GetKey(Key::LeftControl) || Input::GetKey(Key::RightControl);
  if (control && Input::GetKeyDown(Key::Z)) Undo();
  if (Input::GetKeyDown(Key::Return)) StartPvE();
  // 1 to 7 choose the card in that slot, as a click on it would.
  for (int no = 0; no < COUNT_PER_PAGE; ++no) {
    if (!Input::GetKeyDown(static_cast<Key>(static_cast<int>(Key::Num1) + no))) continue;
    engine::GameObject* slot = Part("BottomLeft/Bg/Unit" + std::to_string(no) + "/Button");
    if (slot == nullptr || !slot->activeInHierarchy()) continue;
    const engine::Button* button = slot->GetComponent<engine::Button>();
    if (button != nullptr && button->interactable) {
      if (const auto* card = slot->GetComponent<UnitButton>()) Select(card->_uid);
    }
  }
  if (Input::GetKeyDown(Key::F1)) {
    if (engine::GameObject* help = Part("HelpCanvas")) help->SetActive(true);
  }
}

void LobbyUI::MakeCardList(const std::string& nationPrefix) {
  _uidList.clear();
  for (const game::EnumEntry<game::UID>& entry : game::EnumMembers<game::UID>()) {
    if (entry.name.rfind(nationPrefix, 0) == 0 && UIDExtensions::Check(entry.value)) _uidList.push_back(entry.value);
  }
  std::sort(_uidList.begin(), _uidList.end());
}

void LobbyUI::ShowUnits(game::TIER tier) {
  shownTier_ = tier;
  for (int no = 0; no < COUNT_PER_PAGE; ++no) Show(no, false);
  const std::vector<game::UID> cards = setup::TierCards(_uidList, tier, COUNT_PER_PAGE);
  for (int slot = 0; slot < static_cast<int>(cards.size()); ++slot) {
    Show(slot, true);
    SetUnitButton(slot, cards[static_cast<size_t>(slot)]);
  }
}

void LobbyUI::Show(int no, bool active) {
  if (engine::GameObject* slot = Part("BottomLeft/Bg/Unit" + std::to_string(no))) slot->SetActive(active);
}

void LobbyUI::SetUnitButton(int no, game::UID uid) {
  engine::GameObject* button = Part("BottomLeft/Bg/Unit" + std::to_string(no) + "/Button");
  if (button == nullptr) return;
  if (auto* card = button->GetComponent<UnitButton>()) card->Set(uid);
}

void LobbyUI::Dropdown_IndexChanged(int index) {
  if (index < 0 || index >= static_cast<int>(VIEW_CONSTANT::NATION_PREFIXES.size())) return;
  MakeCardList(VIEW_CONSTANT::NATION_PREFIXES[static_cast<size_t>(index)]);
  ShowUnits(game::TIER::S);
  if (LobbyManager* manager = LobbyManager::Instance()) {
    manager->ChooseNation(index);
    manager->ClearAll();
  }
}

void LobbyUI::ClearAll() {
  if (LobbyManager* manager = LobbyManager::Instance()) manager->ClearAll();
}

void LobbyUI::LoadHome() { engine::SceneManager::LoadScene("Home"); }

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
  const FlagControl* flags = _flagControl.Get();
  if (manager == nullptr) return;
  manager->StartPvE(static_cast<game::NATION>((flags != nullptr ? flags->Selected() : 0) + 1));
}

void LobbyUI::ShowPopupMessage(const std::string& msg) {
  if (PopupMessage* line = _popupMessage.Get()) line->Set(msg);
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
  const FlagControl* flags = _flagControl.Get();
  if (manager->SavePreset(flags != nullptr ? flags->Selected() : 0)) {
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
  FlagControl* flags = _flagControl.Get();
  for (int step = 0; flags != nullptr && flags->Selected() != nation && step < 2; ++step) flags->OnClicked(false);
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
