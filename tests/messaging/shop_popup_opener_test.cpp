/*
 * Follows a gem reward from the shop popup to the balance: opening makes one call to the host, and
 * the gems are paid only when a success message with the matching kind comes back to the named
 * object. It also checks that closing a popup deactivates its object.
 */
#include "messaging/shop_popup_opener.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/ui.h"
#include "fake_host.h"
#include "messaging/android_tool.h"
#include "messaging/no_ad_popup.h"
#include "progress/game_data.h"

namespace {

class ShopPopupOpenerTest : public ::testing::Test {
 protected:
  ShopPopupOpenerTest() : engine_(engine::EngineConfig{BS_ASSET_DIR, ":memory:"}) {
    engine::GameObject* gem = engine::GameObject::Create("Gem");
    text_ = gem->AddComponent<engine::Text>();
    popup_ = engine::GameObject::Create("Popup");
    shop_ = gem->AddComponent<ShopPopupOpener>();
    shop_->AmountGem = text_;
    shop_->popup = popup_;
  }

  // Declared before the engine, so the fake host exists first and is destroyed after it.
  FakeHost host_;
  engine::Engine engine_;
  engine::Text* text_ = nullptr;
  engine::GameObject* popup_ = nullptr;
  ShopPopupOpener* shop_ = nullptr;
};

TEST_F(ShopPopupOpenerTest, WatchedVideoPaysTheGemsAndShowsThem) {
  GameData::AddGem(1500);
  shop_->OpenPopup();
  ASSERT_EQ(host_.calls.size(), 1u);
  EXPECT_EQ(host_.calls[0], (FakeHost::CallRecord{"GameVideo1", {"2"}}));
  // The request alone pays nothing. The callback then adds 3000, taking 1500 to 4500, and the
  // label shows the grouped form.
  EXPECT_EQ(GameData::GetGem(), 1500);
  engine::GameObject::SendMessageTo("AndroidObj", "AdSuccessCallBack", std::string("2"));
  EXPECT_EQ(GameData::GetGem(), 4500);
  EXPECT_EQ(text_->text, "4,500");
}

TEST_F(ShopPopupOpenerTest, ACallbackOfAnotherKindPaysNoGems) {
  shop_->OpenPopup();
  // The popup asked for kind "2", so an answer of kind "1" leaves the balance at 0.
  engine::GameObject::SendMessageTo("AndroidObj", "AdSuccessCallBack", std::string("1"));
  EXPECT_EQ(GameData::GetGem(), 0);
}

TEST_F(ShopPopupOpenerTest, PopupsHide) {
  shop_->ClosePopup();
  EXPECT_FALSE(popup_->activeSelf());
  engine::GameObject* none = engine::GameObject::Create("NoAd");
  none->AddComponent<NoAdPopup>()->Close();
  EXPECT_FALSE(none->activeSelf());
}

}  // namespace
