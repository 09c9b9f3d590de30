#include "setup/unit_button.h"

#include "engine/game_object.h"
#include "engine/ui.h"
#include "game/stat.h"
#include "setup/lobby_manager.h"
#include "setup/lobby_ui.h"
#include "setup/ui_text.h"
#include "view/res.h"

namespace {

engine::GameObject* Card(const engine::Component& button) {
  engine::Transform* parent = button.transform().parent();
  return parent != nullptr ? &parent->gameObject() : nullptr;
}

template <typename T>
T* CardPart(const engine::Component& button, const char* path) {
  engine::GameObject* card = Card(button);
  if (card == nullptr) return nullptr;
  engine::Transform* part = card->transform().Find(path);
  return part != nullptr ? part->gameObject().GetComponent<T>() : nullptr;
}

}  // namespace

void UnitButton::Awake() {
  _button = GetComponent<engine::Button>();
  if (engine::GameObject* card = Card(*this)) {
    if (engine::Transform* lock = card->transform().Find("Lock")) _lockObj = &lock->gameObject();
  }
  _price = CardPart<engine::Text>(*this, "Image/Price");
  _plate = CardPart<engine::Image>(*this, "Image");
  _name = CardPart<engine::Text>(*this, "Name");
}

void UnitButton::Set(game::UID uid) {
  _uid = uid;
  SetBorderColor(false);
  if (auto* image = GetComponent<engine::Image>()) {
    // Taken only once, because a later Set may find the colour already turned white by a picture.
    if (!blank_) blank_ = image->color;
    image->sprite = Res::GetSprite(uid);
    image->preserveAspect = true;
    // A picture shows in its own colours; without one the plain tile stays.
    image->color = image->sprite ? engine::Color::White() : *blank_;
  }
  const game::Props* props = game::Stat::Get(uid);
  SetPrice(props != nullptr ? props->_coin : 0);
  if (engine::Text* name = _name.Get()) name->text = setup::Tr("UNIT_" + game::ToString(uid));
  CheckLock();
}

void UnitButton::SetPrice(int32_t price) {
  if (engine::Text* text = _price.Get()) text->text = std::to_string(price);
}

void UnitButton::SetPriceEnabled(bool enabled) {
  if (engine::Text* price = _price.Get()) price->color = enabled ? PRICE_ENABLE : PRICE_DISABLE;
  if (engine::Image* plate = _plate.Get()) plate->color = enabled ? PLATE_ENABLE : PLATE_DISABLE;
}

void UnitButton::SetBorderColor(bool selected) {
  engine::GameObject* card = Card(*this);
  if (card == nullptr) return;
  if (auto* border = card->GetComponent<engine::Image>()) border->color = selected ? SELECTED_COLOR : UNSELECTED_COLOR;
}

void UnitButton::CheckLock() {
  // The overlay is hidden for whatever type the card holds; affordability shows through the button
  // and price instead.
  if (engine::GameObject* lock = _lockObj.Get()) lock->SetActive(false);
}

void UnitButton::OnClick() {
  if (LobbyUI* ui = LobbyUI::Instance()) ui->Select(_uid);
}

void UnitButton::Update() {
  if (_uid == game::UID::None) return;
  const game::Props* props = game::Stat::Get(_uid);
  LobbyManager* manager = LobbyManager::Instance();
  engine::Button* button = _button.Get();
  if (props != nullptr && manager != nullptr && button != nullptr) {
    const int32_t money = manager->CurrentMoney();
    if (button->interactable && money < props->_coin) {
      button->interactable = false;
      SetPriceEnabled(false);
    } else if (!button->interactable && money >= props->_coin) {
      button->interactable = true;
      SetPriceEnabled(true);
    }
  }
  const LobbyUI* ui = LobbyUI::Instance();
  SetBorderColor(ui != nullptr && ui->Selected() == _uid);
}
