#pragma once
// One unit card of the lobby's strip. The component sits on the card's
// button; the card is the button's parent, whose image is the border and
// whose children are "Lock" (an overlay), "Image/Price" (the price) and
// "Name" (the unit's title, which also stands in for a missing picture).
//
// Every frame the card follows the money left: a type the player cannot
// afford is greyed and cannot be chosen, its price dark grey on a light
// plate; the chosen type has a green border.
#include <optional>

#include "engine/color.h"
#include "engine/component.h"
#include "engine/object.h"
#include "game/enums.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace engine

class UnitButton : public engine::ComponentOf<UnitButton> {
 public:
  static constexpr engine::Color SELECTED_COLOR{0, 1, 65.0f / 255, 1};
  static constexpr engine::Color UNSELECTED_COLOR{107.0f / 255, 107.0f / 255, 107.0f / 255, 1};
  static constexpr engine::Color PRICE_ENABLE{1, 237.0f / 255, 0, 1};
  static constexpr engine::Color PRICE_DISABLE{45.0f / 255, 45.0f / 255, 45.0f / 255, 1};
  // The plate behind the price: dark under the yellow price, light under
  // the dark grey one of a card the player cannot afford, so that both read
  // at a contrast of 4.5:1 or more.
  static constexpr engine::Color PLATE_ENABLE{0.12f, 0.12f, 0.10f, 1};
  static constexpr engine::Color PLATE_DISABLE{0.72f, 0.72f, 0.68f, 1};

  int32_t no = 0;
  engine::WeakRef<engine::Button> _button;
  engine::WeakRef<engine::Text> _price;
  engine::WeakRef<engine::Text> _name;
  engine::WeakRef<engine::Image> _plate;
  game::UID _uid = game::UID::None;
  engine::WeakRef<engine::GameObject> _lockObj;

  void Set(game::UID uid);
  void SetPrice(int32_t price);
  void SetBorderColor(bool selected);
  void CheckLock();
  void OnClick();
  // Colours the price and its plate for an affordable card or not.
  void SetPriceEnabled(bool enabled);

 protected:
  void Awake() override;
  void Update() override;

 private:
  // The tile's colour as the scene made it, shown when a kind has no picture.
  std::optional<engine::Color> blank_;
};
