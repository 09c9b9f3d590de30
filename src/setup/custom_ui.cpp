#include "setup/custom_ui.h"

#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "game/stat.h"
#include "progress/game_data.h"
#include "setup/card_list.h"
#include "setup/custom_manager.h"
#include "setup/editor_draft.h"
#include "setup/popup_message.h"
#include "setup/ui_text.h"
#include "view/view_constant.h"

namespace {

const engine::Color kTabShown{0.55f, 0.62f, 0.38f, 1};
const engine::Color kTabHidden{0.25f, 0.28f, 0.21f, 1};
const engine::Color kBlankCard{0.22f, 0.24f, 0.19f, 1};

std::string SlotPath(int no) { return "BottomLeft/Bg/CustomUnit" + std::to_string(no); }

}  // namespace

engine::GameObject* CustomUI::Part(const std::string& path) const {
  engine::Transform* part = transform().Find(path);
  return part != nullptr ? &part->gameObject() : nullptr;
}

void CustomUI::FetchParts() {
  if (engine::GameObject* battle = Part("BottomRight/Battle")) _battleBtn = battle->GetComponent<engine::Button>();
  if (engine::GameObject* mask = Part("BottomRight/Battle/Mask")) _battleMask = mask->GetComponent<engine::Image>();
  if (engine::GameObject* down = Part("Top/DownMoney")) _downMoney = down->GetComponent<engine::Text>();
  if (engine::GameObject* up = Part("Top/UpMoney")) _upMoney = up->GetComponent<engine::Text>();
}

void CustomUI::Start() {
  FetchParts();
  MakeCardList(VIEW_CONSTANT::NATION_PREFIXES[0]);
  ShowUnits(game::TIER::S);
  UpdateMoney(game::SIDE::DOWN, 0);
  UpdateMoney(game::SIDE::UP, 0);
  if (engine::Button* battle = _battleBtn.Get()) battle->interactable = false;
  if (engine::Image* mask = _battleMask.Get()) mask->gameObject().SetActive(true);
  if (engine::Text* gem = AmountGem.Get()) gem->text = GameData::GetGemStr();
  if (engine::GameObject* back = Part("BackToEditor")) back->SetActive(EditorDraft::Pending().has_value());
  if (engine::GameObject* challenge = Part("Challenge")) challenge->SetActive(!EditorDraft::Pending().has_value());
  // An army handed over before the scene opened already stands.
  if (CustomManager* manager = CustomManager::Instance()) manager->UpdateMoney();
}

void CustomUI::Update() {
  if (engine::Button* battle = _battleBtn.Get()) {
    engine::GameObject* mask = _battleMask ? &_battleMask->gameObject() : nullptr;
    if (!CheckUnitCount() && battle->interactable) {
      battle->interactable = false;
      if (mask != nullptr) mask->SetActive(true);
    } else if (CheckUnitCount() && !battle->interactable) {
      battle->interactable = true;
      if (mask != nullptr) mask->SetActive(false);
    }
  }
  const CustomManager* manager = CustomManager::Instance();
  if (engine::Button* undo = _undoBtn.Get()) undo->interactable = manager != nullptr && manager->CanUndo();
  const size_t shown = static_cast<size_t>(shownTier_) - 1;
  for (size_t i = 0; i < _tabs.size(); ++i) {
    if (engine::Image* tab = _tabs[i].Get()) tab->color = i == shown ? kTabShown : kTabHidden;
  }
  HandleKeys();
}

void CustomUI::HandleKeys() {
  using engine::Input;
  using engine::Key;
  if (Input::GetKeyDown(Key::Escape)) {
    LoadHome();
    return;
  }
  const bool control = Input::GetKey(Key::LeftControl) || Input::GetKey(Key::RightControl);
  if (control && Input::GetKeyDown(Key::Z)) Undo();
  if (Input::GetKeyDown(Key::Return)) StartPvE();
  for (int no = 0; no < COUNT_PER_PAGE; ++no) {
    if (!Input::GetKeyDown(static_cast<Key>(static_cast<int>(Key::Num1) + no))) continue;
    engine::GameObject* slot = Part(SlotPath(no) + "/Button");
    if (slot == nullptr || !slot->activeInHierarchy()) continue;
    if (const auto* card = slot->GetComponent<CustomUnitButton>()) Select(card->_uid);
  }
}

void CustomUI::MakeCardList(const std::string& nationPrefix) { _uidList = setup::NationCards(nationPrefix); }

void CustomUI::ShowUnits(game::TIER tier) {
  shownTier_ = tier;
  for (int no = 0; no < COUNT_PER_PAGE; ++no) Show(no, false);
  const std::vector<game::UID> cards = setup::TierCards(_uidList, tier, COUNT_PER_PAGE);
  for (int slot = 0; slot < static_cast<int>(cards.size()); ++slot) {
    Show(slot, true);
    SetUnitButton(slot, cards[static_cast<size_t>(slot)]);
  }
}

void CustomUI::Show(int no, bool active) {
  if (engine::GameObject* slot = Part(SlotPath(no))) slot->SetActive(active);
}

void CustomUI::SetUnitButton(int no, game::UID uid) {
  engine::GameObject* button = Part(SlotPath(no) + "/Button");
  if (button == nullptr) return;
  if (auto* card = button->GetComponent<CustomUnitButton>()) card->Set(uid);
}

void CustomUI::Dropdown_IndexChanged(int index) {
  if (index < 0 || index >= static_cast<int>(VIEW_CONSTANT::NATION_PREFIXES.size())) return;
  MakeCardList(VIEW_CONSTANT::NATION_PREFIXES[static_cast<size_t>(index)]);
  ShowUnits(game::TIER::S);
}

void CustomUI::ClearAll() {
  if (CustomManager* manager = CustomManager::Instance()) manager->ClearAll();
}

void CustomUI::ClearLeft() {
  if (CustomManager* manager = CustomManager::Instance()) manager->ClearDown();
}

void CustomUI::ClearRight() {
  if (CustomManager* manager = CustomManager::Instance()) manager->ClearUp();
}

void CustomUI::UpdateMoney(game::SIDE side, int32_t used) {
  engine::Text* text = side == game::SIDE::DOWN ? _downMoney.Get() : side == game::SIDE::UP ? _upMoney.Get() : nullptr;
  if (text != nullptr) text->text = std::to_string(used);
}

bool CustomUI::CheckUnitCount() const {
  const CustomManager* manager = CustomManager::Instance();
  return manager != nullptr && manager->GetUnitCount(game::SIDE::DOWN) > 0 &&
         manager->GetUnitCount(game::SIDE::UP) > 0;
}

void CustomUI::StartPvE() {
  if (!CheckUnitCount()) return;
  if (CustomManager* manager = CustomManager::Instance()) manager->StartPvE();
}

void CustomUI::LoadHome() { engine::SceneManager::LoadScene("Home"); }

void CustomUI::LoadEditor() { engine::SceneManager::LoadScene("Editor"); }

void CustomUI::Undo() {
  if (CustomManager* manager = CustomManager::Instance()) manager->Undo();
}

void CustomUI::ShowPopupMessage(const std::string& msg) {
  if (PopupMessage* line = _popupMessage.Get()) line->Set(msg);
}

void CustomUnitButton::Awake() {
  if (engine::Transform* card = transform().parent()) {
    if (engine::Transform* lock = card->Find("Lock")) _lockObj = &lock->gameObject();
  }
}

void CustomUnitButton::Set(game::UID uid) {
  _uid = uid;
  SetBorderColor(false);
  if (auto* image = GetComponent<engine::Image>()) setup::ShowCardPicture(*image, uid, kBlankCard);
  const game::Props* props = game::Stat::Get(uid);
  if (engine::Transform* card = transform().parent()) {
    if (engine::Transform* price = card->Find("Image/Price")) {
      if (auto* text = price->gameObject().GetComponent<engine::Text>()) {
        text->text = std::to_string(props != nullptr ? props->_coin : 0);
      }
    }
    if (engine::Transform* name = card->Find("Name")) {
      if (auto* text = name->gameObject().GetComponent<engine::Text>()) text->text = setup::Tr("UNIT_" + game::ToString(uid));
    }
  }
  CheckLock();
}

void CustomUnitButton::CheckLock() {
  if (engine::GameObject* lock = _lockObj.Get()) lock->SetActive(false);
}

void CustomUnitButton::OnClick() {
  if (CustomUI* ui = CustomUI::Instance()) ui->Select(_uid);
}

void CustomUnitButton::SetBorderColor(bool selected) {
  engine::Transform* card = transform().parent();
  if (card == nullptr) return;
  if (auto* border = card->gameObject().GetComponent<engine::Image>()) {
    border->color = selected ? SELECTED_COLOR : UNSELECTED_COLOR;
  }
}

void CustomUnitButton::Update() {
  if (_uid == game::UID::None) return;
  const CustomUI* ui = CustomUI::Instance();
  SetBorderColor(ui != nullptr && ui->Selected() == _uid);
}
