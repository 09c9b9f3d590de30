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
#include "setup/ui_text.h"
#include "view/view_constant.h"

namespace {

const engine::Color kBlankCard{0.22f, 0.24f, 0.19f, 1};

}  // namespace

void CustomUI::Start() {
  // The parts are built after the component is added, so fetched here.
  FetchBattleButton();
  if (engine::GameObject* down = Part("Top/DownMoney")) _downMoney = down->GetComponent<engine::Text>();
  if (engine::GameObject* up = Part("Top/UpMoney")) _upMoney = up->GetComponent<engine::Text>();
  MakeCardList(VIEW_CONSTANT::NATION_PREFIXES[0]);
  ShowUnits(game::TIER::S);
  UpdateMoney(game::SIDE::DOWN, 0);
  UpdateMoney(game::SIDE::UP, 0);
  if (engine::Text* gem = AmountGem.Get()) gem->text = GameData::GetGemStr();
  if (engine::GameObject* back = Part("BackToEditor")) back->SetActive(EditorDraft::Pending().has_value());
  if (engine::GameObject* challenge = Part("Challenge")) challenge->SetActive(!EditorDraft::Pending().has_value());
  // An army handed over before the scene opened already stands.
  if (CustomManager* manager = CustomManager::Instance()) manager->UpdateMoney();
}

void CustomUI::Update() {
  const CustomManager* manager = CustomManager::Instance();
  KeepControls(CheckUnitCount(), true, manager != nullptr && manager->CanUndo());
  HandleKeys();
}

game::UID CustomUI::CardUid(const engine::GameObject& button) const {
  const auto* card = button.GetComponent<CustomUnitButton>();
  return card != nullptr ? card->_uid : game::UID::None;
}

void CustomUI::SetUnitButton(int no, game::UID uid) { SetCard<CustomUnitButton>(no, uid); }

void CustomUI::Dropdown_IndexChanged(int index) { ShowNationCards(index); }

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
  // A side other than DOWN or UP gives null and changes nothing.
  engine::Text* text = side == game::SIDE::DOWN ? _downMoney.Get() : side == game::SIDE::UP ? _upMoney.Get() : nullptr;
  if (text != nullptr) text->text = std::to_string(used);
}

bool CustomUI::CheckUnitCount() const {
  const CustomManager* manager = CustomManager::Instance();
  return manager != nullptr && manager->GetUnitCount(game::SIDE::DOWN) > 0 &&
         manager->GetUnitCount(game::SIDE::UP) > 0;
}

void CustomUI::StartPvE() {
  // Tested here again because the Return key calls this directly, past the battle button's
  // interactable flag.
  if (!CheckUnitCount()) return;
  if (CustomManager* manager = CustomManager::Instance()) manager->StartPvE();
}

void CustomUI::LoadHome() { engine::SceneManager::LoadScene("Home"); }

void CustomUI::LoadEditor() { engine::SceneManager::LoadScene("Editor"); }

void CustomUI::Undo() {
  if (CustomManager* manager = CustomManager::Instance()) manager->Undo();
}

void CustomUnitButton::Awake() {
  // The lock is a child of the card and not of this button, hence the search from the parent.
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
        // A kind without a balance entry shows the price 0.
        text->text = std::to_string(props != nullptr ? props->_coin : 0);
      }
    }
    if (engine::Transform* name = card->Find("Name")) {
      if (auto* text = name->gameObject().GetComponent<engine::Text>()) text->text = setup::Tr("UNIT_" + game::ToString(uid));
    }
  }
  CheckLock();
}

// Hides the lock whatever the kind is, as every card is usable here.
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

// Each card compares itself with the selection every frame, so choosing another card needs no call
// to reset the former one's border.
void CustomUnitButton::Update() {
  if (_uid == game::UID::None) return;
  const CustomUI* ui = CustomUI::Instance();
  SetBorderColor(ui != nullptr && ui->Selected() == _uid);
}
