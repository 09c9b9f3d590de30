#pragma once
// What the placement screens (the level lobby, the custom battle) share over
// their managers: the card list of the chosen nation shown by tier in seven
// slots, the card chosen for placement, the tier tabs, the battle button
// with its mask, the undo button, the message line and the keys. Each screen
// names its slots and its card component, and says when its battle may
// start.
#include <string>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "game/enums.h"
#include "setup/placement_view.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
class Transform;
}  // namespace engine

class PopupMessage;

template <typename View>
class PlacementScreen : public View {
 public:
  static constexpr int COUNT_PER_PAGE = 7;

  std::vector<game::UID> _uidList;
  game::UID _selected = game::UID::None;
  engine::WeakRef<engine::Button> _battleBtn;
  engine::WeakRef<engine::Image> _battleMask;
  engine::WeakRef<PopupMessage> _popupMessage;
  // Set in the scene.
  engine::WeakRef<engine::Text> AmountGem;
  engine::WeakRef<engine::Button> _undoBtn;
  // Tab buttons of the tiers S, V and E, highlighted when shown.
  std::vector<engine::WeakRef<engine::Image>> _tabs;
  // Panels that Escape closes before it leaves the screen.
  std::vector<engine::WeakRef<engine::GameObject>> _panels;

  game::UID Selected() const override { return _selected; }
  game::TIER shownTier() const { return shownTier_; }
  void Select(game::UID uid) { _selected = uid; }

  // The deployable types whose names start with nationPrefix, ascending.
  void MakeCardList(const std::string& nationPrefix);
  // Hides every slot, then gives the cards of tier in list order the slots
  // from 0.
  void ShowUnits(game::TIER tier);
  void ShowSoldier() { ShowUnits(game::TIER::S); }
  void ShowArmored() { ShowUnits(game::TIER::V); }
  void ShowEpic() { ShowUnits(game::TIER::E); }
  void Show(int no, bool active);
  // Sets uid on the card of slot no.
  virtual void SetUnitButton(int no, game::UID uid) = 0;
  void ShowPopupMessage(const std::string& msg) override;

  // The screen's commands that keys raise too.
  virtual void LoadHome() = 0;
  virtual void Undo() = 0;
  virtual void StartPvE() = 0;

 protected:
  // slotPrefix: the slots' path under the screen, to which the slot number
  // is appended ("BottomLeft/Bg/Unit").
  explicit PlacementScreen(std::string slotPrefix) : slotPrefix_(std::move(slotPrefix)) {}

  // The object that holds the screen's widgets.
  virtual engine::Transform& screenRoot() const = 0;
  engine::GameObject* Part(const std::string& path) const;
  // The card button of slot no; null when the slot is missing.
  engine::GameObject* SlotButton(int no) const;
  // Sets uid on the card (a Card component with Set(uid)) of slot no.
  template <typename Card>
  void SetCard(int no, game::UID uid) {
    engine::GameObject* button = SlotButton(no);
    if (Card* card = button != nullptr ? button->GetComponent<Card>() : nullptr) card->Set(uid);
  }
  // The cards of the nation of index (0 USA, 1 GER, VIEW_CONSTANT's
  // prefixes), soldiers shown; false, and nothing changed, for an index
  // that names no nation.
  bool ShowNationCards(int index);
  // The type on the card of a slot's button; None when it has no card.
  virtual game::UID CardUid(const engine::GameObject& button) const = 0;
  // The keys of both screens, every frame: Escape closes the first open
  // panel, or else goes home; Ctrl+Z takes back the last step; Return starts
  // the battle; 1 to 7 choose the card in that slot, as a click on it would.
  // False when Escape was taken this frame (nothing more is read then).
  bool HandleKeys();

  // Fetches the battle button and its mask, makes the button non-interactive
  // and shows the mask.
  void FetchBattleButton();
  // Every frame, the controls follow the model: with nothing placed an
  // interactive battle button turns off and shows its mask, with units
  // placed and the battle allowed a disabled one turns on and hides it; the
  // undo button works while there is a step to take back; the shown tier's
  // tab is highlighted.
  void KeepControls(bool placed, bool battleAllowed, bool canUndo);

 private:
  std::string slotPrefix_;
  game::TIER shownTier_ = game::TIER::S;
};

extern template class PlacementScreen<ILobbyView>;
extern template class PlacementScreen<ICustomView>;
