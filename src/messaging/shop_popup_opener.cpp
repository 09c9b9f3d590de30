/*
 * Links the gem button to the ad bridge: OpenPopup passes SucceedDiamond along as the callback,
 * and gems are added there, not at the request.
 */
#include "messaging/shop_popup_opener.h"

#include "engine/game_object.h"
#include "engine/ui.h"
#include "messaging/android_tool.h"
#include "progress/game_data.h"

void ShopPopupOpener::OpenPopup() {
  AndroidTool::single()->CallAdEvent(AndroidToolEnum::diamond,
                                     AndroidTool::AdCallBack::Bind<&ShopPopupOpener::SucceedDiamond>(this));
}

void ShopPopupOpener::SucceedDiamond() {
  GameData::AddGem(kDiamondReward);
  // Read after the gems are added; they count even when the label is gone.
  if (engine::Text* text = AmountGem.Get()) text->text = GameData::GetGemStr();
}

void ShopPopupOpener::ClosePopup() {
  if (engine::GameObject* object = popup.Get()) object->SetActive(false);
}
