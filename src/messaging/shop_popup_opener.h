#pragma once
// The gem button: a rewarded video that pays 3000 gems.

#include "engine/component.h"
#include "engine/object.h"

namespace engine {
class Text;
}

class ShopPopupOpener : public engine::ComponentOf<ShopPopupOpener> {
 public:
  static constexpr int32_t kDiamondReward = 3000;

  // Both set in the scene.
  engine::WeakRef<engine::GameObject> popup;
  engine::WeakRef<engine::Text> AmountGem;

  // Asks the bridge for a video of kind diamond, paid by SucceedDiamond.
  void OpenPopup();
  // Adds the gems and shows the new balance.
  void SucceedDiamond();
  void ClosePopup();
};
