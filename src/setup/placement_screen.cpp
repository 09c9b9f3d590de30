#include "setup/placement_screen.h"

#include "engine/color.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/transform.h"
#include "engine/ui.h"
#include "setup/card_list.h"
#include "setup/popup_message.h"
#include "view/view_constant.h"

namespace {

const engine::Color kTabShown{0.55f, 0.62f, 0.38f, 1};
const engine::Color kTabHidden{0.25f, 0.28f, 0.21f, 1};

}  // namespace

template <typename View>
void PlacementScreen<View>::MakeCardList(const std::string& nationPrefix) {
  _uidList = setup::NationCards(nationPrefix);
}

template <typename View>
void PlacementScreen<View>::ShowUnits(game::TIER tier) {
  shownTier_ = tier;
  for (int no = 0; no < COUNT_PER_PAGE; ++no) Show(no, false);
  const std::vector<game::UID> cards = setup::TierCards(_uidList, tier, COUNT_PER_PAGE);
  for (int slot = 0; slot < static_cast<int>(cards.size()); ++slot) {
    Show(slot, true);
    SetUnitButton(slot, cards[static_cast<size_t>(slot)]);
  }
}

template <typename View>
bool PlacementScreen<View>::ShowNationCards(int index) {
  if (index < 0 || index >= static_cast<int>(VIEW_CONSTANT::NATION_PREFIXES.size())) return false;
  MakeCardList(VIEW_CONSTANT::NATION_PREFIXES[static_cast<size_t>(index)]);
  ShowUnits(game::TIER::S);
  return true;
}

template <typename View>
void PlacementScreen<View>::Show(int no, bool active) {
  if (engine::GameObject* slot = Part(slotPrefix_ + std::to_string(no))) slot->SetActive(active);
}

template <typename View>
void PlacementScreen<View>::ShowPopupMessage(const std::string& msg) {
  if (PopupMessage* line = _popupMessage.Get()) line->Set(msg);
}

template <typename View>
engine::GameObject* PlacementScreen<View>::Part(const std::string& path) const {
  engine::Transform* part = screenRoot().Find(path);
  return part != nullptr ? &part->gameObject() : nullptr;
}

template <typename View>
engine::GameObject* PlacementScreen<View>::SlotButton(int no) const {
  return Part(slotPrefix_ + std::to_string(no) + "/Button");
}

template <typename View>
bool PlacementScreen<View>::HandleKeys() {
  using engine::Input;
  using engine::Key;
  if (Input::GetKeyDown(Key::Escape)) {
    for (const auto& panel : _panels) {
      if (engine::GameObject* open = panel.Get(); open != nullptr && open->activeSelf()) {
        open->SetActive(false);
        return false;
      }
    }
    LoadHome();
    return false;
  }
  const bool control = Input::GetKey(Key::LeftControl) || Input::GetKey(Key::RightControl);
  if (control && Input::GetKeyDown(Key::Z)) Undo();
  if (Input::GetKeyDown(Key::Return)) StartPvE();
  for (int no = 0; no < COUNT_PER_PAGE; ++no) {
    if (!Input::GetKeyDown(static_cast<Key>(static_cast<int>(Key::Num1) + no))) continue;
    const engine::GameObject* slot = SlotButton(no);
    if (slot == nullptr || !slot->activeInHierarchy()) continue;
    const engine::Button* button = slot->GetComponent<engine::Button>();
    if (button == nullptr || !button->interactable) continue;
    if (const game::UID uid = CardUid(*slot); uid != game::UID::None) Select(uid);
  }
  return true;
}

template <typename View>
void PlacementScreen<View>::FetchBattleButton() {
  if (engine::GameObject* battle = Part("BottomRight/Battle")) _battleBtn = battle->GetComponent<engine::Button>();
  if (engine::GameObject* mask = Part("BottomRight/Battle/Mask")) _battleMask = mask->GetComponent<engine::Image>();
  if (engine::Button* battle = _battleBtn.Get()) battle->interactable = false;
  if (engine::Image* mask = _battleMask.Get()) mask->gameObject().SetActive(true);
}

template <typename View>
void PlacementScreen<View>::KeepControls(bool placed, bool battleAllowed, bool canUndo) {
  if (engine::Button* battle = _battleBtn.Get()) {
    engine::GameObject* mask = _battleMask ? &_battleMask->gameObject() : nullptr;
    if (!placed && battle->interactable) {
      battle->interactable = false;
      if (mask != nullptr) mask->SetActive(true);
    } else if (placed && !battle->interactable && battleAllowed) {
      battle->interactable = true;
      if (mask != nullptr) mask->SetActive(false);
    }
  }
  if (engine::Button* undo = _undoBtn.Get()) undo->interactable = canUndo;
  const size_t shown = static_cast<size_t>(shownTier_) - 1;
  for (size_t i = 0; i < _tabs.size(); ++i) {
    if (engine::Image* tab = _tabs[i].Get()) tab->color = i == shown ? kTabShown : kTabHidden;
  }
}

template class PlacementScreen<ILobbyView>;
template class PlacementScreen<ICustomView>;
