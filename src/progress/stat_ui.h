#pragma once
// The unit catalogue ("Stat" scene): every deployable kind of a nation as a
// grid of cards, the chosen kind's title, picture, description and twelve
// stat lines, and the purchase of epic kinds with gems.
//
// Widget paths under the screen's object: "UnitButton0" to "UnitButton19"
// (the cards), "UnitStat/Title", "UnitStat/Image", "UnitStat/Content",
// "UnitStat/Key0".."Key11" and "UnitStat/Val0".."Val11" (the stat lines),
// "UnitStat/Buy" with its "Text" (the gem price), "Gem/Text" (the balance)
// and "PopupMessage" (the message line).
//
// A purchase never takes the balance below 0: a price above the balance is
// refused with "钻石不足!!!" and changes nothing. The message line shows the
// language table's text of "钻石不足!!!" or "购买成功 !!!"; the log keeps
// the string itself. The buy button shows only
// for an epic kind not yet bought, so a kind is never bought twice here.
//
// Beyond the touch screen: Escape goes home, the arrow keys move the chosen
// card, Tab changes the nation.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/color.h"
#include "engine/component.h"
#include "engine/object.h"
#include "game/enums.h"
#include "view/scene_singleton.h"

namespace engine {
class GameObject;
class Image;
class Text;
}  // namespace engine

class PopupMessage;

// One stat line of a kind: its label and its value, both shown as they are.
struct StatLine {
  std::string key;
  std::string val;
};

class StatDisplay {
 public:
  static constexpr int COUNT = 12;
  // Language keys of the armour class names, by UNIT_TYPE H, L, M, B, A, E.
  static const std::array<const char*, game::UNIT_TYPE_COUNT> UNIT_TYPE_STR;
  // Language keys of the weapon class names, by ATTACK_TYPE N, G, C, E, F, D, S.
  static const std::array<const char*, game::ATTACK_TYPE_COUNT> ATTACK_TYPE_STR;

  // The twelve lines of uid from its balance record: type, attack type, HP,
  // damage to each armour class H, L and M, speed, range in engine units,
  // cooldown in seconds with two decimals and "SEC", radius in engine units
  // with two decimals, cost and accuracy in percent. A kind without a record
  // gives labels with empty values.
  static std::array<StatLine, COUNT> Get(game::UID uid);
};

class StatUI : public engine::ComponentOf<StatUI, SceneSingleton<StatUI>> {
 public:
  static constexpr int UNIT_BUTTON_COUNT = 20;
  static constexpr int STAT_DISPLAY_COUNT = StatDisplay::COUNT;
  static constexpr const char* NOT_ENOUGH_GEMS = "钻石不足!!!";
  static constexpr const char* PURCHASED = "购买成功 !!!";

  std::vector<game::UID> _uidList;
  int32_t _selected = 0;
  engine::WeakRef<engine::Text> _gemText;
  engine::WeakRef<engine::GameObject> _buyObj;
  engine::WeakRef<engine::Text> _buyText;
  engine::WeakRef<PopupMessage> _popupMessage;
  // The nation names shown by the nation selector, index 0 USA, 1 GER.
  engine::WeakRef<engine::Text> _nationText;

  int nation() const { return nation_; }
  game::UID SelectedUid() const;

  void OnNationChanged(int index);
  void LoadUnits(const std::string& nationPrefix);
  void ApplyUnitCards();
  void OnButtonClicked(int index);
  void ShowStat();
  void CheckBuyButton(game::UID uid);
  void Buy();
  void UpdateGem();
  void LoadHome();
  // The next nation (wrapping), for the selector's arrows.
  void StepNation(bool left);

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  engine::GameObject* Part(const std::string& path) const;
  class StatUnitButton* Card(int index) const;
  void HandleKeys();

  int nation_ = 0;
};

// One card of the catalogue, named "UnitButton" and its number: its own
// image is the selection frame, the child "Button" the kind's picture, the
// child "Lock" the overlay of an epic kind not yet bought, "Name" its title.
class StatUnitButton : public engine::ComponentOf<StatUnitButton> {
 public:
  static constexpr engine::Color SELECTED_COLOR{0, 1, 65.0f / 255, 1};
  static constexpr engine::Color UNSELECTED_COLOR{27.0f / 128, 33.0f / 128, 33.0f / 128, 1};

  engine::WeakRef<engine::Image> _selImg;
  engine::WeakRef<engine::Image> _btnImg;
  engine::WeakRef<engine::GameObject> _lockObj;
  int32_t _idx = 0;
  game::UID _uid = game::UID::None;

  void Set(game::UID uid);
  void CheckLock();
  void OnClick();
  void Unselect();
  void Select();

 protected:
  void Awake() override;
};
