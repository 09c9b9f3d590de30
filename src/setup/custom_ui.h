#pragma once
// The custom battle's screen over CustomManager: a card strip like the
// lobby's (the chosen nation filtered by tier, every card usable, epic ones
// included, no money cap), the total price of each army, the gem balance,
// the clear buttons and the battle button, enabled only while both sides
// have units.
//
// Widget paths under the screen's object: "BottomLeft/Bg/CustomUnit0" to
// "CustomUnit6" (each with its card button ".../Button"), "Top/DownMoney",
// "Top/UpMoney", "BottomRight/Battle" and its "Mask".
//
// Beyond the touch screen: Escape goes home, Ctrl+Z (and the undo button)
// takes back the last placement, Return starts the battle, 1 to 7 choose a
// card; the right mouse button removes a unit (UnitAdder).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/color.h"
#include "engine/component.h"
#include "engine/object.h"
#include "game/enums.h"
#include "setup/placement_view.h"
#include "view/scene_singleton.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace engine

class PopupMessage;

class CustomUI : public engine::ComponentOf<CustomUI, SceneSingleton<CustomUI>>, public ICustomView {
 public:
  static constexpr int COUNT_PER_PAGE = 7;

  std::vector<game::UID> _uidList;
  game::UID _selected = game::UID::None;
  engine::WeakRef<engine::Button> _battleBtn;
  engine::WeakRef<engine::Image> _battleMask;
  engine::WeakRef<engine::Text> _downMoney;
  engine::WeakRef<engine::Text> _upMoney;
  // Set in the scene.
  engine::WeakRef<engine::Text> AmountGem;
  engine::WeakRef<engine::Button> _undoBtn;
  engine::WeakRef<PopupMessage> _popupMessage;
  // Tab buttons of the tiers S, V and E, highlighted when shown.
  std::vector<engine::WeakRef<engine::Image>> _tabs;

  game::UID Selected() const override { return _selected; }
  game::TIER shownTier() const { return shownTier_; }

  void MakeCardList(const std::string& nationPrefix);
  void ShowUnits(game::TIER tier);
  void ShowSoldier() { ShowUnits(game::TIER::S); }
  void ShowArmored() { ShowUnits(game::TIER::V); }
  void ShowEpic() { ShowUnits(game::TIER::E); }
  void Show(int no, bool active);
  void SetUnitButton(int no, game::UID uid);
  void Dropdown_IndexChanged(int index);
  void Select(game::UID uid) { _selected = uid; }
  void ClearAll();
  void ClearLeft();
  void ClearRight();
  void UpdateMoney(game::SIDE side, int32_t used) override;
  bool CheckUnitCount() const;
  void StartPvE();
  void LoadHome();
  // Back to the stage editor after its play test ("BackToEditor", shown only
  // while the editor's work waits).
  void LoadEditor();
  void Undo();
  void ShowPopupMessage(const std::string& msg) override;

 protected:
  void Start() override;
  void Update() override;

 private:
  // The battle button, its mask and the two money texts (built after the
  // component is added, so fetched before the first frame).
  void FetchParts();
  engine::GameObject* Part(const std::string& path) const;
  void HandleKeys();

  game::TIER shownTier_ = game::TIER::S;
};

// One card of the custom battle's strip, on the card's button; the card is
// the button's parent (its image the border) with the children "Lock",
// "Image/Price" and "Name". It never greys: there is no money cap.
class CustomUnitButton : public engine::ComponentOf<CustomUnitButton> {
 public:
  static constexpr engine::Color SELECTED_COLOR{0, 1, 65.0f / 255, 1};
  static constexpr engine::Color UNSELECTED_COLOR{107.0f / 255, 107.0f / 255, 107.0f / 255, 1};

  int32_t no = 0;
  game::UID _uid = game::UID::None;
  engine::WeakRef<engine::GameObject> _lockObj;

  void Set(game::UID uid);
  void CheckLock();
  void OnClick();

 protected:
  void Awake() override;
  void Update() override;

 private:
  void SetBorderColor(bool selected);
};
