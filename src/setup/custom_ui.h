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
#include "setup/placement_screen.h"
#include "view/scene_singleton.h"

class CustomUI : public engine::ComponentOf<CustomUI, SceneSingleton<CustomUI>>, public PlacementScreen<ICustomView> {
 public:
  CustomUI() : PlacementScreen("BottomLeft/Bg/CustomUnit") {}

  engine::WeakRef<engine::Text> _downMoney;
  engine::WeakRef<engine::Text> _upMoney;

  void SetUnitButton(int no, game::UID uid) override;
  void Dropdown_IndexChanged(int index);
  void ClearAll();
  void ClearLeft();
  void ClearRight();
  void UpdateMoney(game::SIDE side, int32_t used) override;
  bool CheckUnitCount() const;
  void StartPvE() override;
  void LoadHome() override;
  // Back to the stage editor after its play test ("BackToEditor", shown only
  // while the editor's work waits).
  void LoadEditor();
  void Undo() override;

 protected:
  void Start() override;
  void Update() override;

 private:
  engine::Transform& screenRoot() const override { return transform(); }
  game::UID CardUid(const engine::GameObject& button) const override;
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
